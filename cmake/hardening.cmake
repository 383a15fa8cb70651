# The hardening every normal build gets: Debian's default set for amd64
# (stack protector, fortified C library calls, format checks, stack-clash
# and control-flow protection, full RELRO with immediate binding, PIE).
# The program runs as root to read /dev/mem and parses files from
# anywhere. Where dpkg-buildflags is installed, its hardening flags are
# taken too, so the builder's own choices apply; the set here fills in
# what it leaves out. The sanitizer and fuzz builds go without: their
# runtimes intercept the fortified calls.
set(hardening_compile -fstack-protector-strong -Wformat -Werror=format-security
  -fstack-clash-protection -fcf-protection)
set(hardening_fortify -D_FORTIFY_SOURCE=2)
set(hardening_link -Wl,-z,relro -Wl,-z,now)

find_program(DRIVETAB_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(DRIVETAB_DPKG_BUILDFLAGS)
if(DRIVETAB_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND env DEB_BUILD_MAINT_OPTIONS=hardening=+all
      ${DRIVETAB_DPKG_BUILDFLAGS} --get ${kind}
      RESULT_VARIABLE status OUTPUT_VARIABLE flags ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
      continue()
    endif()
    # Only the hardening flags: the rest (-g -O2, the folder it was run in)
    # is the build type's and the file-prefix map's business.
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag ${flags})
      if(flag MATCHES "^-D_FORTIFY_SOURCE=")
        set(hardening_fortify ${flag})
      elseif(flag MATCHES "^-Wl,-z,")
        list(APPEND hardening_link ${flag})
      elseif(flag MATCHES "^-f(stack-protector|stack-clash-protection|cf-protection)|^-Wformat|^-Werror=format-security$|^-mbranch-protection=")
        if(flag MATCHES "^-fstack-protector")
          list(FILTER hardening_compile EXCLUDE REGEX "^-fstack-protector")
        endif()
        list(APPEND hardening_compile ${flag})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES hardening_compile)
  list(REMOVE_DUPLICATES hardening_link)
endif()

# Control-flow protection is x86's (arm64 has -mbranch-protection, which
# dpkg-buildflags gives there); a flag the compiler refuses for this target
# is left out rather than failing the build.
include(CheckCXXCompilerFlag)
foreach(flag -fcf-protection -fstack-clash-protection)
  if(flag IN_LIST hardening_compile)
    string(MAKE_C_IDENTIFIER "DRIVETAB_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(NOT ${supported})
      list(REMOVE_ITEM hardening_compile ${flag})
    endif()
  endif()
endforeach()

add_compile_options(${hardening_compile})
# _FORTIFY_SOURCE works only with optimisation, and warns without it.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:${hardening_fortify}>)
add_link_options(${hardening_link})
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
