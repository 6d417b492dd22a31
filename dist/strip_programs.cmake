# CPack runs this on the staged files before it builds the package (CPACK_PRE_BUILD_SCRIPTS).
# Strips the programs as Debian's dh_strip does: the debugging symbols and also the .comment
# section (compiler version strings) and .note section, which lintian reports as unneeded.
#   CPACK_TAGORA_PROGRAMS  the programs' names, CPACK_TAGORA_BINDIR their folder under the prefix
#   CPACK_TAGORA_STRIP     the strip tool
foreach(program IN LISTS CPACK_TAGORA_PROGRAMS)
  file(GLOB_RECURSE staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/${CPACK_TAGORA_BINDIR}/${program}")
  if(NOT staged)
    message(FATAL_ERROR "${program} is not staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  endif()
  execute_process(
    COMMAND "${CPACK_TAGORA_STRIP}" --remove-section=.comment --remove-section=.note ${staged}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CPACK_TAGORA_STRIP} ${staged} failed (${rc})")
  endif()
endforeach()
