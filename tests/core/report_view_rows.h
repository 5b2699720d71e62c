// A small report list for the list view tests: each row holds its 17 column texts, column 1
// orders by a number and every other column by its text; rows can be hidden and marked best.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_list.h"
#include "report/report_view.h"

namespace zembrin::test {

inline constexpr std::uint32_t kBestText = 0x000000;
inline constexpr std::uint32_t kBestBackground = 0xE8FFE8;

class TextRow final : public ReportRow {
  public:
    TextRow() = default;
    TextRow(const TextRow&) = default;
    TextRow& operator=(const TextRow&) = default;

    std::u16string_view GetColumnText(int column,
                                      const Platform&,
                                      std::u16string& buffer) const override {
        buffer.clear();
        if (column < 0 || column >= kReportColumnCount) {
            return buffer;
        }
        return Texts[static_cast<std::size_t>(column)];
    }

    int CompareColumn(int column, const ReportRow& other) const override {
        const auto& that = static_cast<const TextRow&>(other);
        if (column != 1) {
            return kNoOpinion;
        }
        return Number < that.Number ? -1 : (Number > that.Number ? 1 : 0);
    }

    std::array<std::u16string, kReportColumnCount> Texts;
    int Number = 0;
    bool Best = false;
};

// A row named `name`: column 0 is the name, column 1 the number, column c "name/c".
inline TextRow MakeRow(std::u16string_view name, int number = 0) {
    TextRow row;
    row.Texts[0] = name;
    const std::string digits = std::to_string(number);
    row.Texts[1].assign(digits.begin(), digits.end());
    for (int column = 2; column < kReportColumnCount; ++column) {
        const std::string suffix = "/" + std::to_string(column);
        std::u16string& text = row.Texts[static_cast<std::size_t>(column)];
        text = name;
        text.append(suffix.begin(), suffix.end());
    }
    row.Number = number;
    return row;
}

class TextList final : public ReportList {
  public:
    explicit TextList(const Platform& platform = {})
        : ReportList(platform, std::make_unique<RowArray<TextRow>>()) {}

    TextRow& Row(std::size_t index) { return static_cast<TextRow&>(RowByIndex(index)); }

    // Marks the row at index as a free slot.
    void Free(std::size_t index) { FreeRow(index); }

    bool IsRowShown(const ReportRow&, std::size_t index) const override {
        return Hidden.count(index) == 0;
    }
    void GetRowColors(const ReportRow& row, RowColors& colors) const override {
        if (static_cast<const TextRow&>(row).Best) {
            colors.Text = kBestText;
            colors.Background = kBestBackground;
        }
    }
    std::u16string GetProgressFormat() const override { return ProgressFormat; }
    // The base list searches column 0 only; a network table searches them all.
    bool IsColumnSearchable(int column) const override {
        return SearchAllColumns || ReportList::IsColumnSearchable(column);
    }

    std::set<std::size_t> Hidden;
    std::u16string ProgressFormat;
    bool SearchAllColumns = false;
};

// A list control that only has items, in their own order, each carrying a row index (or an
// unreadable one); every other operation fails.
class ItemsControl final : public ListControl {
  public:
    int ItemCount() const override { return static_cast<int>(data.size()); }
    std::optional<std::uintptr_t> ItemData(int item) const override {
        if (item < 0 || item >= ItemCount()) {
            return std::nullopt;
        }
        return data[static_cast<std::size_t>(item)];
    }
    bool ShowItems(const std::vector<std::uint32_t>&) override { return false; }
    std::vector<int> SelectedItems() const override { return {}; }
    std::optional<int> FocusedItem() const override { return std::nullopt; }
    void SelectItems(std::span<const int>, std::optional<int>) override {}
    std::optional<ColumnState> GetColumn(int) const override { return std::nullopt; }
    bool SetColumn(int, int, std::optional<int>) override { return false; }
    bool HasSortMarks() const override { return false; }
    void SetSortMark(int, std::optional<int>) override {}

    std::vector<std::optional<std::uintptr_t>> data;
};

}  // namespace zembrin::test
