# The program built by the compiler alone, as one without CMake builds it:
# CXX -std=c++20 src/*.cpp. What a system needs is decided in the sources
# (src/calcconf.h), not in CMake's flags.
#   cmake -DCXX=COMPILER -DSRC=DIR -DOUT=FILE -P plain_build.cmake
file(GLOB sources ${SRC}/*.cpp)
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${CXX} -std=c++20 ${sources} -o ${OUT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CXX} -std=c++20 src/*.cpp failed: ${status}")
endif()
