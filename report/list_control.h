// The report-style list control as the report list drives it: a virtual list whose items are
// the rows of an order the list keeps (item i shows row order[i], texts fetched from the row when
// the control draws or asks), columns addressed by identifier. The Win32 list view implements it
// (report/list_view_win.h) and tests hand in their own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zembrin {

// A column's width and display position as the control reports them.
struct ColumnState {
    int Width = 0;
    int Order = 0;
};

// The operations of a report-style list control that the list needs. A failed operation changes
// nothing and answers false or nothing.
class ListControl {
  public:
    virtual ~ListControl() = default;

    virtual int ItemCount() const = 0;
    // The data (row index) an item carries.
    virtual std::optional<std::uintptr_t> ItemData(int item) const = 0;
    // The items are now the rows of `order`, item i showing row order[i]; the control keeps a
    // reference to it until the next call. The scroll position stays; the items in view are
    // drawn again. Selection and focus stay with the item indexes (see SelectItems).
    virtual bool ShowItems(const std::vector<std::uint32_t>& order) = 0;

    // The selected items in ascending order, and the focused item.
    virtual std::vector<int> SelectedItems() const = 0;
    virtual std::optional<int> FocusedItem() const = 0;
    // Selects exactly `items` (ascending) and focuses `focused` (or no item).
    virtual void SelectItems(std::span<const int> items, std::optional<int> focused) = 0;

    virtual std::optional<ColumnState> GetColumn(int column) const = 0;
    // Moves a column to display position `order` and, when given, sets its width.
    virtual bool SetColumn(int column, int order, std::optional<int> width) = 0;

    // Whether the header can show the sort mark (its image list exists).
    virtual bool HasSortMarks() const = 0;
    // Shows a header item as text only (no image), or with the image on the right.
    virtual void SetSortMark(int column, std::optional<int> image) = 0;
};

}  // namespace zembrin
