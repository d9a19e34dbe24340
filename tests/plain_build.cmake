# The program built by the compiler alone, as one without CMake builds it:
# CXX -std=c++20 src/*.cpp. What a system needs is decided in the sources
# (src/calcconf.h), not in CMake's flags. Built so, its asserts are on; where
# it runs here (GOLDEN, a folder of golden pairs), it must give every golden.
#   cmake -DCXX=COMPILER -DSRC=DIR -DOUT=FILE [-DGOLDEN=DIR]
#         -P plain_build.cmake
file(GLOB sources ${SRC}/*.cpp)
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${CXX} -std=c++20 ${sources} -o ${OUT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CXX} -std=c++20 src/*.cpp failed: ${status}")
endif()
if(NOT GOLDEN)
  return()
endif()
file(GLOB inputs ${GOLDEN}/*.in)
foreach(input IN LISTS inputs)
  string(REGEX REPLACE "\\.in$" ".out" want ${input})
  execute_process(COMMAND ${OUT} INPUT_FILE ${input}
                  OUTPUT_FILE ${OUT}.actual RESULT_VARIABLE status)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}.actual
                          ${want} RESULT_VARIABLE differ)
  if(NOT status EQUAL 0 OR NOT differ EQUAL 0)
    message(FATAL_ERROR "${input}: status ${status}, or stdout differs")
  endif()
endforeach()
