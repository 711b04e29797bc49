#pragma once
// Whether a menu bar has an entry whose access key ("&Fichier") is the
// given letter: Alt with that letter opens it, and leaves the page alone
// when none has it.

#include <windows.h>

namespace brindlex::windows {

bool has_mnemonic(HMENU bar, wchar_t letter);

}  // namespace brindlex::windows
