# Run by CPack on the staged files before it packs them, to make what
# Debian's own tools would: the manual page and the changelog compressed with
# gzip -9 and no time stamp, and the program stripped of its .comment and
# .note sections as dh_strip does.
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(docs ${staged})
list(FILTER docs INCLUDE REGEX "/man/man1/[^/]+\\.1$|/doc/[^/]+/changelog$")
foreach(doc IN LISTS docs)
  execute_process(COMMAND gzip -9nf "${doc}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(programs ${staged})
list(FILTER programs INCLUDE REGEX "/bin/postfix_nortation_calc$")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_CALC_STRIP} --remove-section=.comment
                          --remove-section=.note --strip-unneeded "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
