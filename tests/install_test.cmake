# Installs the build into a scratch prefix, checks where the files land, and
# runs the installed program on one end-to-end case.
#   cmake -DBUILD=dir -DPREFIX=dir -DPROGRAM=bin/prog "-DFILES=a;b"
#         [-DLAUNCHER=a;b] -DIN=tN.in -DOUT=tN.out -P install_test.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file ${PROGRAM} ${FILES})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${PREFIX}/${file}")
  endif()
endforeach()
# The readme for Windows has CR LF line ends, which every Notepad shows.
# Its bytes in hex, one a word: file(READ) as text would drop the CRs.
if(EXISTS ${PREFIX}/README.txt)
  file(READ ${PREFIX}/README.txt hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
  string(REPLACE "0d 0a " "" lone "${bytes}")
  if(bytes STREQUAL lone OR lone MATCHES "0a|0d")
    message(FATAL_ERROR "README.txt has a line end other than CR LF")
  endif()
endif()
set(EXE ${PREFIX}/${PROGRAM})
set(ACTUAL ${PREFIX}/actual.out)
include(${CMAKE_CURRENT_LIST_DIR}/golden.cmake)
