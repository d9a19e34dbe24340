# 64-bit Windows with MinGW-w64 g++; tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CALC_TRIPLE x86_64-w64-mingw32)
set(CALC_TOOL_SUFFIX -posix)
include(${CMAKE_CURRENT_LIST_DIR}/gnu-cross.cmake)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Wine quiet, with a prefix of the build's own. Each wine process talks to
# the prefix's wineserver, which exits 3 s after its last client: a wine that
# starts as it exits fails ("recvmsg: Connection reset by peer"), as parallel
# tests on a busy machine do. So the tests share one persistent server
# (tests/wine_server.sh).
find_program(CALC_WINE NAMES wine wine64)
find_program(CALC_WINESERVER NAMES wineserver wineserver64
             PATHS /usr/lib/wine)
if(CALC_WINE AND CALC_WINESERVER)
  set(CALC_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(wine_env env WINEDEBUG=-all WINEPREFIX=${CALC_WINEPREFIX})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_env} ${CALC_WINE})
  set(CALC_WINESERVER_COMMAND ${wine_env} ${CALC_WINESERVER})
endif()
