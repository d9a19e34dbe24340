# 32-bit x86 Linux with the cross g++; the static programs run on an
# x86-64 host without i386 libraries.
# CMakeLists.txt selects SSE2 arithmetic for this target.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CALC_TRIPLE i686-linux-gnu)
set(CALC_TOOL_SUFFIX "")
include(${CMAKE_CURRENT_LIST_DIR}/gnu-cross.cmake)
