# Run by cpack once it has made the package (CPACK_POST_BUILD_SCRIPTS).
# CPack gives the package's own ar members (debian-binary, control.tar.gz,
# data.tar.gz) the modes its files got from the builder's umask; here each
# member's mode field is made 0644, as dpkg-deb writes it, so that the
# package is the same under any umask. The files in the tarballs have
# their modes from the install rules.
set(member_mode ${CPACK_TOPLEVEL_DIRECTORY}/member_mode)
file(WRITE ${member_mode} "100644  ")
foreach(deb ${CPACK_PACKAGE_FILES})
  if(NOT deb MATCHES "\\.deb$")
    continue()  # another generator's package
  endif()
  file(SIZE ${deb} size)
  # After "!<arch>\n", each member: a 60-byte header (name 16, time 12,
  # owner 6, group 6, mode 8, length 10, "`\n"), then its bytes, padded to
  # an even length.
  set(offset 8)
  while(offset LESS size)
    file(READ ${deb} header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    if(NOT length MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no ar member header at byte ${offset}")
    endif()
    math(EXPR mode_at "${offset} + 40")
    execute_process(COMMAND dd of=${deb} bs=1 seek=${mode_at} conv=notrunc status=none
      INPUT_FILE ${member_mode} COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR offset "${offset} + 60 + ${length} + ${length} % 2")
  endwhile()
endforeach()
