// The report-style list control as the report list drives it: items addressed by index, columns
// by identifier. The Win32 list view implements it (report/list_view_win.h) and tests hand in
// their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zembrin {

// A column's width and display position as the control reports them.
struct ColumnState {
    int Width = 0;
    int Order = 0;
};

// Compares two list items by the data they carry; the control's sort calls it.
class ItemComparer {
  public:
    virtual int CompareItems(std::uintptr_t a, std::uintptr_t b) noexcept = 0;

  protected:
    ~ItemComparer() = default;
};

// The operations of a report-style list control that the list needs. A failed operation changes
// nothing and answers false or nothing.
class ListControl {
  public:
    virtual ~ListControl() = default;

    virtual int ItemCount() const = 0;
    // The data (row index) an item carries.
    virtual std::optional<std::uintptr_t> ItemData(int item) const = 0;
    virtual bool DeleteItem(int item) = 0;
    // Appends an item with the given column 0 text, image and data; the answer is its index.
    virtual std::optional<int> AppendItem(std::u16string_view text,
                                          int image,
                                          std::uintptr_t data) = 0;
    // Reads an item's text of one column (at most kWorkBufferSize - 1 characters).
    virtual bool GetItemText(int item, int column, std::u16string& text) const = 0;
    virtual bool SetItemText(int item, int column, std::u16string_view text) = 0;

    virtual std::optional<ColumnState> GetColumn(int column) const = 0;
    // Moves a column to display position `order` and, when given, sets its width.
    virtual bool SetColumn(int column, int order, std::optional<int> width) = 0;

    // Whether the header can show the sort mark (its image list exists).
    virtual bool HasSortMarks() const = 0;
    // Shows a header item as text only (no image), or with the image on the right.
    virtual void SetSortMark(int column, std::optional<int> image) = 0;
    // Sorts the items with the comparer, which receives the items' data.
    virtual bool SortItems(ItemComparer& comparer) = 0;

    // Holds back the control's painting while items change (SuspendRedraw), then lets it paint
    // them all at once (ResumeRedraw). The list calls them in pairs.
    virtual void SuspendRedraw() = 0;
    virtual void ResumeRedraw() = 0;
};

}  // namespace zembrin
