# Run by CPack on the staged files before it packs them: Debian wants the
# manual page and the changelog compressed with gzip -9, without a time stamp.
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "/man/man1/[^/]+\\.1$|/doc/[^/]+/changelog$")
foreach(doc IN LISTS staged)
  execute_process(COMMAND gzip -9nf "${doc}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
