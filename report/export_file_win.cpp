#include "report/export_file_win.h"

#include "support/file_win.h"

namespace zembrin {

namespace {

// Shows the wait cursor for its lifetime, then the cursor that was there before.
class WaitCursor {
  public:
    WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor() { SetCursor(previous_); }

  private:
    HCURSOR previous_;
};

// The last error code of a failed call; never 0, so a failure is never taken for success.
DWORD FailureCode(DWORD fallback) {
    const DWORD code = GetLastError();
    return code != 0 ? code : fallback;
}

}  // namespace

bool FileSink::Write(const void* data, std::size_t length) {
    if (WriteData(file_, data, length)) {
        return true;
    }
    if (error_ == 0) {
        error_ = FailureCode(ERROR_WRITE_FAULT);
    }
    return false;
}

ExportFileResult WriteRowsToFile(ReportListView& view,
                                 const std::u16string& path,
                                 const ExportRequest& request) {
    ExportFileResult result;
    if (!IsExportFormat(request.format)) {
        result.error = ERROR_INVALID_PARAMETER;
        return result;
    }
    FileHandle file = CreateForWrite(path);
    if (!file) {
        result.error = FailureCode(ERROR_OPEN_FAILED);
        return result;
    }
    result.created = true;
    const WaitCursor cursor;
    FileSink sink(file.Get());
    const bool written = WriteRows(view, ListViewItems(view), request, sink);
    if (!written) {
        result.error = sink.Error() != 0 ? sink.Error() : ERROR_INVALID_PARAMETER;
    }
    file.Reset();
    return result;
}

}  // namespace zembrin
