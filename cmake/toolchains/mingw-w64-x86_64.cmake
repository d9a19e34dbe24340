# 64-bit Windows with MinGW-w64 g++ (Debian: g++-mingw-w64-x86-64-posix);
# tests run under Wine (Debian: wine wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CALC_TRIPLE x86_64-w64-mingw32)
set(CALC_TOOL_SUFFIX -posix)
include(${CMAKE_CURRENT_LIST_DIR}/gnu-cross.cmake)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Wine quiet, with a prefix of the build's own, which it makes on first run.
find_program(CALC_WINE NAMES wine wine64)
if(CALC_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all
      WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix ${CALC_WINE})
endif()
