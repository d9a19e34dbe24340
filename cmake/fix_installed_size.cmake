# Run by CPack on the packages it made. CPack's Installed-Size counts more
# than the installed files; dpkg counts each file's size in KiB, rounded up,
# and 1 for each directory. This puts dpkg's figure into the .deb.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(root "${deb}.root")
  file(REMOVE_RECURSE "${root}")
  execute_process(COMMAND dpkg-deb -R "${deb}" "${root}"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  set(kib 0)
  foreach(f IN LISTS files)
    if(f MATCHES "^DEBIAN")
      continue()
    elseif(IS_DIRECTORY "${root}/${f}")
      math(EXPR kib "${kib} + 1")
    else()
      file(SIZE "${root}/${f}" size)
      math(EXPR kib "${kib} + (${size} + 1023) / 1024")
    endif()
  endforeach()
  file(READ "${root}/DEBIAN/control" control)
  string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${kib}"
         control "${control}")
  file(WRITE "${root}/DEBIAN/control" "${control}")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build
                          "${root}" "${deb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${root}")
endforeach()
