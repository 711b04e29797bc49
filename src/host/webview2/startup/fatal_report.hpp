#pragma once
// The fatal start-up message, as the Linux program gives it, plus a message
// box: a GUI program started from Explorer has no standard error to read.

#include <string>

namespace brindlex::windows {

// Writes "erreur lors de l'exécution de l'application: " + description to
// standard error when the process has one, shows the same text in an error
// message box titled with the product name, and returns 101, the exit
// status of a program that could not be built.
int report_fatal_startup(const std::wstring& description);

}  // namespace brindlex::windows
