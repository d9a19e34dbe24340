# Run by CPack on the staged files before it packs them: the manual page
# and the changelog compressed as Debian's own tools do, with gzip -9 and no
# time stamp, which CPack cannot do itself.
file(GLOB_RECURSE docs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER docs INCLUDE REGEX "/man/man1/[^/]+\\.1$|/doc/[^/]+/changelog$")
foreach(doc IN LISTS docs)
  execute_process(COMMAND gzip -9nf "${doc}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
