# What the GNU cross toolchains here share: Debian's gcc and g++ for the
# triple CALC_TRIPLE (with CALC_TOOL_SUFFIX, such as -posix), its libraries
# under /usr/TRIPLE, and static linking, so that the programs run without
# that system's shared libraries (under an emulator, or on a plain Windows).
set(CMAKE_C_COMPILER ${CALC_TRIPLE}-gcc${CALC_TOOL_SUFFIX})
set(CMAKE_CXX_COMPILER ${CALC_TRIPLE}-g++${CALC_TOOL_SUFFIX})
set(CMAKE_FIND_ROOT_PATH /usr/${CALC_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
