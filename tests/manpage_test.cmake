# The manual page must render with no warning at all.
#   cmake -DGROFF=groff -DPAGE=file.1 -P manpage_test.cmake
execute_process(COMMAND ${GROFF} -man -ww -z ${PAGE}
                ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff: status ${status}\n${warnings}")
endif()
