/*
 * Handlers that write the list view's rows with WriteRowsToFile and show a system error message
 * when that fails. Saving asks for a path and format and remembers the chosen type in the options.
 * Copying writes tab-delimited text to a temporary file, puts that file on the clipboard and
 * deletes it. The HTML report goes to the window's report path and is then opened. PrepareTable
 * must run before HTML output so the page carries the language's charset and direction.
 */
#include "app/export_commands_win.h"

#include "app/main_window_win.h"
#include "report/export.h"
#include "report/export_file_win.h"
#include "resources/resource_ids.h"
#include "support/error_win.h"
#include "support/file_win.h"
#include "support/language_win.h"
#include "support/system_win.h"
#include "support/text_win.h"
#include "support/window_util_win.h"

namespace zembrin {

namespace {

// The HTML report declares the language file's character set and follows its layout.
void PrepareTable(MainWindow& window) {
    if (window.Table() != nullptr) {
        window.Table()->SetHtmlLanguage(Language().Charset(), Language().IsRtl());
    }
}

// The folder of the copy command's temporary file: the temporary folder, or the Windows folder
// when there is none.
std::u16string CopyFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // GetTempPathW returns 0 on failure, or the size it needs when the buffer is too small, so a
    // length above MAX_PATH means no folder text was written.
    if (length == 0 || length > MAX_PATH) {
        return GetWindowsFolder();
    }
    return ToText(folder, length);
}

}  // namespace

std::u16string ExportFilterList() {
    std::array<std::u16string, kFilterPairCount> names;
    std::array<FilterPair, kFilterPairCount> pairs;
    for (std::size_t i = 0; i < kFilterPairCount; ++i) {
        // Type names start at IDS_FILE_TYPE_BASE+1, so index 0 (format 1) loads
        // IDS_FILE_TYPE_BASE+1. The texts stay in names until BuildFilterList has run.
        names[i] = Language().LoadText(IDS_FILE_TYPE_BASE + static_cast<unsigned>(i) + 1);
        pairs[i] = FilterPair{names[i], kExportPatterns[i]};
    }
    return BuildFilterList(pairs);
}

void SaveSelectedItems(MainWindow& window, UINT) {
    ReportListView* view = window.View();
    if (view == nullptr) {
        return;
    }
    int type = window.Options().SaveFilterIndex;
    std::u16string path;
    if (!ShowSaveDialog(window.Window(), ExportFilterList(), &type, path,
                        Language().LoadText(IDS_SAVE_TITLE), ToText(kSaveDefaultExtension))) {
        return;
    }
    // The choice is kept even if the write below fails, so the next save dialog opens on it.
    window.Options().SaveFilterIndex = type;
    PrepareTable(window);
    const ExportFileResult result =
        WriteRowsToFile(*view, path, {IsExportFormat(type) ? type : kExportText, false, true});
    if (!result.Succeeded()) {
        ShowErrorMessage(result.error, window.Window());
    }
}

void CopySelectedItems(MainWindow& window, UINT) {
    ReportListView* view = window.View();
    if (view == nullptr) {
        return;
    }
    const std::u16string folder = CopyFolder();
    wchar_t file[MAX_PATH] = {};
    // With 0 as the unique number, GetTempFileNameW creates the empty file itself, so it exists
    // from here on and is deleted below.
    if (GetTempFileNameW(WidePtr(folder), kCopyFilePrefix, 0, file) == 0) {
        const DWORD error = GetLastError();
        // A failure without a code still shows a message, through ERROR_CANNOT_MAKE.
        ShowErrorMessage(error != 0 ? error : ERROR_CANNOT_MAKE, window.Window());
        return;
    }
    const std::u16string path = ToText(file);
    DWORD error = WriteRowsToFile(*view, path, {kExportTabDelimited, true, true}).error;
    if (error == 0) {
        if (OpenClipboard(window.Window())) {
            error = CopyFileToClipboard(path);  // closes the clipboard
        } else {
            error = GetLastError();
            error = error != 0 ? error : ERROR_ACCESS_DENIED;
        }
    }
    // The temporary file is removed whether the write or the clipboard step succeeded or not.
    DeleteFileW(file);
    if (error != 0) {
        ShowErrorMessage(error, window.Window());
    }
}

void ShowHtmlReport(MainWindow& window, UINT command) {
    ReportListView* view = window.View();
    if (view == nullptr) {
        return;
    }
    PrepareTable(window);
    // Only IDM_HTML_REPORT_SELECTED limits the report to marked rows; any other command reports
    // every row.
    const bool markedOnly = command == IDM_HTML_REPORT_SELECTED;
    const ExportFileResult result =
        WriteRowsToFile(*view, window.ReportPath(), {kExportHtmlHorizontal, false, markedOnly});
    // The window is told as soon as the file was created, even when writing it then failed.
    if (result.created) {
        window.NoteReportWritten();
    }
    if (!result.Succeeded()) {
        ShowErrorMessage(result.error, window.Window());
        return;
    }
    window.Open(window.ReportPath());
}

}  // namespace zembrin
