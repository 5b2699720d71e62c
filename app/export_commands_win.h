// The commands that take rows out of the program: save the marked rows to a file in a format
// chosen in the save dialog (40001), copy them to the clipboard (40008), and the HTML report of
// every row (40006) or of the marked rows (40010) opened with the shell.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "support/text_util.h"

namespace zembrin {

class MainWindow;

// The save dialog's file types, in format order 1-7.
inline constexpr std::array<std::u16string_view, kFilterPairCount> kExportPatterns = {
    u"*.txt", u"*.txt", u"*.txt", u"*.htm;*.html", u"*.htm;*.html", u"*.xml", u"*.csv"};
// The save dialog's default extension and the copy command's temporary file prefix.
inline constexpr wchar_t kSaveDefaultExtension[] = L"txt";
inline constexpr wchar_t kCopyFilePrefix[] = L"cp";

// The save dialog's filter list: the type names (strings 501-507) with their patterns.
std::u16string ExportFilterList();

void SaveSelectedItems(MainWindow& window, UINT command);
void CopySelectedItems(MainWindow& window, UINT command);
void ShowHtmlReport(MainWindow& window, UINT command);

}  // namespace zembrin
