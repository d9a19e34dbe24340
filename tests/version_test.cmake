# The project's version is the one of CMakeLists.txt's project(); the copies
# that cannot take it from there must say the same: the source's own, for a
# build without CMake, the manual page's header, the changelog's last entry
# and the web page's package.
#   cmake -DVERSION=x.y.z -DSOURCE_DIR=dir -P version_test.cmake
set(copies
    "src/postfix_nortation_calc.cpp|#define CALC_VERSION \"([^\"]*)\""
    "doc/postfix_nortation_calc.1|^\\.TH [^ ]+ [^ ]+ [^ ]+ ([^ ]+)"
    "doc/changelog|^[^ ]+ \\(([^)]*)\\)"
    "web/package.json|\"version\": \"([^\"]*)\"")
foreach(copy IN LISTS copies)
  string(REPLACE "|" ";" copy "${copy}")
  list(GET copy 0 file)
  list(GET copy 1 pattern)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "${pattern}" LIMIT_COUNT 1)
  if(NOT lines MATCHES "${pattern}")
    message(SEND_ERROR "${file}: no version found")
  elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(SEND_ERROR "${file}: version ${CMAKE_MATCH_1}, not ${VERSION}")
  endif()
endforeach()
