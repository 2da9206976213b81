# Run by `cmake --install` (and by CPack) after the share tool's files are
# in place: the program stripped as Debian strips its own (dh_strip: the
# symbols, the compiler's notes and comments), then the names in capitals
# that earlier releases installed, each a link to the lower-case one. The
# install rules (Duonel/CMakeLists.txt) set the TESSARON_ folders.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
execute_process(COMMAND "${TESSARON_STRIP}" --remove-section=.comment --remove-section=.note
  "${root}/${TESSARON_BINDIR}/duonel" COMMAND_ERROR_IS_FATAL ANY)
file(CREATE_LINK duonel "${root}/${TESSARON_BINDIR}/Duonel" SYMBOLIC)
file(CREATE_LINK duonel.1.gz "${root}/${TESSARON_MANDIR}/man1/Duonel.1.gz" SYMBOLIC)
file(CREATE_LINK duonel "${root}/${TESSARON_COMPLETIONS}/Duonel" SYMBOLIC)
