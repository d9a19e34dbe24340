# The manual page must render with no warning at all (groff, and mandoc's
# lint where it is installed), and read well at 60 and 80 columns: the header
# fields apart, the prompt on one line.
#   cmake -DGROFF=groff [-DMANDOC=mandoc] -DPAGE=file.1 -P manpage_test.cmake
execute_process(COMMAND ${GROFF} -man -ww -z ${PAGE}
                ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff: status ${status}\n${warnings}")
endif()
if(MANDOC)
  execute_process(COMMAND ${MANDOC} -Tlint ${PAGE}
                  OUTPUT_VARIABLE warnings ERROR_VARIABLE warnings
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "mandoc -Tlint: status ${status}\n${warnings}")
  endif()
endif()
foreach(width 60 80)
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou -rLL=${width}n ${PAGE}
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  string(REGEX MATCH "^[^\n]*" header "${text}")
  if(NOT header MATCHES "^POSTFIX_NORTATION_CALC\\(1\\) .* POSTFIX_NORTATION_CALC\\(1\\)$")
    message(SEND_ERROR "header at ${width} columns: '${header}'")
  endif()
  string(FIND "${text}" "“input > ”" at)
  if(at LESS 0)
    message(SEND_ERROR "the prompt breaks across lines at ${width} columns")
  endif()
endforeach()
