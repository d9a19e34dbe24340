# Packages made by CPack: a .deb and a .tar.gz on Linux, a .zip on Windows.
# The source release is make dist's (git archive), not CPack's.
set(CPACK_PACKAGE_NAME ${CALC_PACKAGE})
set(CPACK_PACKAGE_CONTACT
    "Seed 61ff483b maintainers <maintainers@users.noreply.c-seed-61ff483b.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "postfix calculator that traces its operand stack")
set(CPACK_PACKAGE_DESCRIPTION
    "An interactive calculator for postfix (reverse Polish) arithmetic
that prints a trace line for every push and pop on its operand stack,
for learning and teaching how a stack evaluates expressions, and for
scripts that feed it whole files and compare the transcript.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/stage_package.cmake)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_PACKAGE_FILE_NAME ${CALC_PACKAGE}-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  # The binary tarball's name carries the architecture, as the .deb's does.
  execute_process(COMMAND dpkg --print-architecture
                  OUTPUT_VARIABLE deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
  if(NOT deb_arch)
    set(deb_arch ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(CPACK_PACKAGE_FILE_NAME
      ${CALC_PACKAGE}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${deb_arch})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS rlwrap)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)
