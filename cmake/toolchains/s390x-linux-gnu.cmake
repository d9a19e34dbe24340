# Big-endian 64-bit IBM Z Linux with the cross g++; tests run under
# qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CALC_TRIPLE s390x-linux-gnu)
set(CALC_TOOL_SUFFIX "")
include(${CMAKE_CURRENT_LIST_DIR}/gnu-cross.cmake)
find_program(CALC_QEMU qemu-s390x)
if(CALC_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CALC_QEMU})
endif()
