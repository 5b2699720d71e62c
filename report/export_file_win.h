// Exports written to a file: the list view's items walked in their current order, the bytes
// buffered into the file, the wait cursor shown meanwhile.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

#include "report/export.h"
#include "report/list_view_win.h"

namespace zembrin {

// The list view's items as an export walks them.
class ListViewItems final : public ExportItems {
  public:
    explicit ListViewItems(const ReportListView& view) : view_(view) {}

    int ItemCount() const override { return view_.ItemCount(); }
    std::optional<std::size_t> RowAt(int item) const override { return view_.RowAt(item); }
    bool IsItemMarked(int item) const override { return view_.IsItemMarked(item); }

  private:
    const ReportListView& view_;
};

// Hands an export's bytes to an open file. The first failed write's system error code is kept.
class FileSink final : public ByteSink {
  public:
    explicit FileSink(HANDLE file) : file_(file) {}

    bool Write(const void* data, std::size_t length) override;
    // 0 while every write succeeded.
    DWORD Error() const { return error_; }

  private:
    HANDLE file_;
    DWORD error_ = 0;
};

// What writing an export file came to.
struct ExportFileResult {
    DWORD error = 0;       // 0, or the system error code of what failed
    bool created = false;  // the file was created (or an existing one emptied)

    bool Succeeded() const { return error == 0; }
};

// Writes the rows of the view's items to a new file (an existing one is replaced) as WriteRows
// does, under the wait cursor. A file that cannot be created is left alone and its error
// returned; after a failed write the rest of the export is still attempted, the file closed and
// the first failure's error returned. An unknown format fails with ERROR_INVALID_PARAMETER
// before anything is created.
ExportFileResult WriteRowsToFile(ReportListView& view,
                                 const std::u16string& path,
                                 const ExportRequest& request);

}  // namespace zembrin
