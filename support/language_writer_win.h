// The language file template that "/savelangfile" writes for translators: every menu, dialog
// (except the crash report) and string of a module's resources, in the file layout that the
// language layer reads (support/language_win.h).
#pragma once

#include <windows.h>

#include <string>

namespace zembrin {

// Writes the texts of `module`'s resources (null: the running program) into the file at `path`,
// keeping every key that already has a value and adding "TranslatorName", "TranslatorURL" and
// "Version" to "general". A missing file is created as UTF-16 so that any text survives; a file
// in another encoding is rewritten as UTF-16 with the same text first (UTF-8 when its bytes are
// valid UTF-8, else the ANSI code page when that holds them without loss), and a file whose
// encoding is not certain is left untouched and the answer is false. True when every write
// succeeded.
bool SaveLanguageTemplate(HMODULE module, const std::u16string& path);

}  // namespace zembrin
