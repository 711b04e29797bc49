# Install-time part of Install.cmake: fills the desktop entry template with
# the program's path under the prefix in effect now, then installs it
# (file(INSTALL) adds DESTDIR itself).
if(IS_ABSOLUTE "${brindlex_bindir}")
  set(EXEC "${brindlex_bindir}/brindlex-vellumory")
else()
  set(EXEC "${CMAKE_INSTALL_PREFIX}/${brindlex_bindir}/brindlex-vellumory")
endif()

file(READ "${brindlex_entry_template}" entry)
# The template's leading comment lines are notes for this step only.
string(REGEX REPLACE "^(#[^\n]*\n)+" "" entry "${entry}")
string(CONFIGURE "${entry}" entry @ONLY)
file(WRITE "${brindlex_entry_staging}/brindlex-quorvy.desktop" "${entry}")

file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${brindlex_datadir}/applications"
     TYPE FILE FILES "${brindlex_entry_staging}/brindlex-quorvy.desktop")
