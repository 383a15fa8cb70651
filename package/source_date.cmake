# Read by cpack before it makes the package. CPack's DEB generator gives
# every time in the package (files, tar and ar members, gzip headers) the
# value of SOURCE_DATE_EPOCH; when that is not set, the last commit's date,
# and without git the date of the changelog's entry, so that the package
# never carries the time it was made.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY ${CPACK_DRIVETAB_SOURCE_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE epoch ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    # The entry's trailer: " -- name <address>  date".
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
    if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
      message(FATAL_ERROR "No date for the package: no git history and no date in "
        "package/changelog's entry. Set SOURCE_DATE_EPOCH.")
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
