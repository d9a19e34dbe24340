# Runs the calculator on one input file and compares its stdout byte for byte
# with the expected file; stderr must stay empty and the status must be 0.
#   cmake -DEXE=prog -DIN=tN.in -DOUT=tN.out -DACTUAL=file [-DLAUNCHER=a;b]
#         -P golden.cmake
execute_process(
  COMMAND ${LAUNCHER} ${EXE}
  INPUT_FILE ${IN}
  OUTPUT_FILE ${ACTUAL}
  ERROR_VARIABLE err
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}, want 0\n${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "unexpected stderr:\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ACTUAL} ${OUT}
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "stdout differs from ${OUT}; see ${ACTUAL}")
endif()
