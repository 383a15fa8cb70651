# Read by cpack before it makes the package. CPack's DEB generator gives
# every time in the package (files, tar and ar members, gzip headers) the
# value of SOURCE_DATE_EPOCH; when that is not set, the date of the latest
# entry of package/changelog, as Debian's tools take it, so that the
# package carries neither the time it was made nor anything of where its
# source sits (no version control is asked).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  # The latest entry is the first; its trailer: " -- name <address>  date".
  file(STRINGS ${CPACK_DRIVETAB_SOURCE_DIR}/package/changelog trailer
    REGEX "^ -- .*>  " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
  set(epoch "")
  # date(1) takes an empty date for today's midnight.
  if(NOT date STREQUAL "")
    execute_process(COMMAND date -d "${date}" +%s
      RESULT_VARIABLE status OUTPUT_VARIABLE epoch ERROR_QUIET
      OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "No date for the package: no date in package/changelog's "
      "latest entry. Set SOURCE_DATE_EPOCH.")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
