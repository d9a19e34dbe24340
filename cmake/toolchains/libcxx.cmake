# clang++ with LLVM's C++ library, libc++, as on macOS and FreeBSD.
# GoogleTest is built from source with it, as the system's is built for
# libstdc++.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
set(CALC_GTEST_FROM_SOURCE ON)
