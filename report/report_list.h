// The generic table behind the report list view: fixed-size rows stored by value in one growable
// array and addressed by index, each row beginning with the common row header. A derived table
// supplies the row type, the key and the loading of rows; the list view binding, sorting, export
// and find build on the operations declared here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "support/grow_array.h"
#include "support/platform.h"

namespace zembrin {

struct FindQuery;

// RowState bit 0: the row is a free slot (a deleted row that a later row may reuse). The other
// bits belong to the derived row class.
inline constexpr std::uint16_t kRowFree = 0x0001;

// What CompareColumn answers when a column has no ordering of its own: the list then compares
// the two rows' column texts without regard to case.
inline constexpr int kNoOpinion = 255;

// Column texts are cut to this many characters (the list's buffers hold 1024 with the
// terminator).
inline constexpr std::size_t kMaxColumnTextCount = 1023;

// Growth steps of the row array, in rows.
inline constexpr std::size_t kReportListGrowthStep = 32;

// The changed-row record keeps at least this many rows, and at least an eighth of the rows.
inline constexpr std::size_t kMinChangedRowCount = 4096;

struct CellStyle;
struct ExportContext;

// A row colour pair as the list draws it; colours are 0x00BBGGRR values.
struct RowColors {
    std::uint32_t Text = 0;
    std::uint32_t Background = 0;
};

// Compares two texts as the sort fallback does: A-Z fold to a-z, every other code unit compares
// by its value. Returns -1, 0 or +1.
int CompareTextNoCase(std::u16string_view a, std::u16string_view b);

// The row header and the row operations. Rows are plain values: copying a row copies every field.
// The copy operations are protected so that a row is never sliced into its header.
class ReportRow {
  public:
    virtual ~ReportRow() = default;

    // The text of column `column`: a view of the row's own text, of `buffer` (emptied first and
    // filled), or empty. The view is valid until the row or the buffer changes. An unknown
    // column gives the empty text.
    virtual std::u16string_view GetColumnText(int column,
                                              const Platform& platform,
                                              std::u16string& buffer) const;

    // -1, 0 or +1 for this row before, equal to or after `other` in ascending order of `column`;
    // kNoOpinion when the column is ordered by its text.
    virtual int CompareColumn(int column, const ReportRow& other) const;

    // The number that orders the row in `column` when the column is ordered by a number:
    // CompareColumn of two rows is then the order of their numbers. Nothing for a column
    // ordered by its text (and in the base).
    virtual std::optional<std::int64_t> SortNumber(int column) const;

    // True when both rows describe the same thing; the base knows no key and answers false.
    virtual bool SameKey(const ReportRow& other) const;

    // Releases what the row owns; the base owns nothing.
    virtual void ReleaseRow();

    bool IsFree() const { return (RowState & kRowFree) != 0; }

    std::uint16_t RowState = 0;     // bit 0 = free slot; the other bits are the row class's
    std::uint16_t DisplayMark = 0;  // free for a row class; the list view sync marks apart
    std::int32_t ImageIndex = 0;    // image of the row's list item; -1 when appended

  protected:
    ReportRow() = default;
    ReportRow(const ReportRow&) = default;
    ReportRow& operator=(const ReportRow&) = default;
};

// Rows are stored in blocks of this many; a block, once allocated, never moves.
inline constexpr std::size_t kRowBlockCount = 64;

// The storage of one row type. Its capacity rises by the common growth rule (GrownCapacity) when
// it is full; the rows live in fixed blocks that cover the capacity, so growing allocates only
// the new blocks and never moves or copies a stored row. Rows keep their index for the life of
// the array.
class RowArrayBase {
  public:
    virtual ~RowArrayBase() = default;

    virtual std::size_t Count() const = 0;
    virtual std::size_t Capacity() const = 0;
    virtual std::size_t RowSize() const = 0;
    virtual ReportRow& At(std::size_t index) = 0;
    virtual const ReportRow& At(std::size_t index) const = 0;
    // True when `record` is of this array's row type.
    virtual bool Holds(const ReportRow& record) const = 0;
    // The first free slot in storage order at or after `from`.
    virtual std::optional<std::size_t> FirstFree(std::size_t from) const = 0;
    // Copies `record` over the row at `index` (the row's ImageIndex is kept).
    virtual void Assign(std::size_t index, const ReportRow& record) = 0;
    // Appends a copy of `record`, growing by `step` rows when full; null when there was no
    // memory (the stored rows stay as they were).
    virtual ReportRow* Append(const ReportRow& record, std::size_t step) = 0;
    // Frees the blocks; count and capacity become 0.
    virtual void Release() = 0;
};

template <typename Row>
class RowArray final : public RowArrayBase {
    static_assert(std::is_base_of_v<ReportRow, Row>, "rows derive from ReportRow");

  public:
    std::size_t Count() const override { return count_; }
    std::size_t Capacity() const override { return capacity_; }
    std::size_t RowSize() const override { return sizeof(Row); }
    Row& At(std::size_t index) override {
        return blocks_[index / kRowBlockCount][index % kRowBlockCount];
    }
    const Row& At(std::size_t index) const override {
        return blocks_[index / kRowBlockCount][index % kRowBlockCount];
    }
    bool Holds(const ReportRow& record) const override { return typeid(record) == typeid(Row); }

    std::optional<std::size_t> FirstFree(std::size_t from) const override {
        for (std::size_t index = from; index < count_; ++index) {
            if (At(index).IsFree()) {
                return index;
            }
        }
        return std::nullopt;
    }

    void Assign(std::size_t index, const ReportRow& record) override {
        Row& row = At(index);
        const std::int32_t image = row.ImageIndex;
        row = static_cast<const Row&>(record);
        row.ImageIndex = image;
    }

    ReportRow* Append(const ReportRow& record, std::size_t step) override {
        try {
            if (count_ == capacity_) {
                const std::optional<std::size_t> capacity = GrownCapacity(capacity_, step, count_);
                if (!capacity || *capacity / kRowBlockCount >= blocks_.max_size()) {
                    return nullptr;
                }
                // Every block the new capacity needs is made before anything changes.
                const std::size_t blockCount = (*capacity + kRowBlockCount - 1) / kRowBlockCount;
                std::vector<std::unique_ptr<Row[]>> added;
                added.reserve(blockCount - blocks_.size());
                while (blocks_.size() + added.size() < blockCount) {
                    added.push_back(std::make_unique<Row[]>(kRowBlockCount));
                }
                blocks_.reserve(blockCount);
                for (std::unique_ptr<Row[]>& block : added) {
                    blocks_.push_back(std::move(block));
                }
                capacity_ = *capacity;
            }
            At(count_) = static_cast<const Row&>(record);
        } catch (const std::bad_alloc&) {
            return nullptr;
        } catch (const std::length_error&) {
            return nullptr;
        }
        return &At(count_++);
    }

    void Release() override {
        std::vector<std::unique_ptr<Row[]>>().swap(blocks_);
        count_ = 0;
        capacity_ = 0;
    }

  private:
    std::vector<std::unique_ptr<Row[]>> blocks_;  // kRowBlockCount rows each
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

// Told by the base OnRowAdded of every row AddRow appended, with the new row count (the list view
// binding shows the loading progress).
class RowAddedObserver {
  public:
    virtual void RowAdded(std::size_t rowCount) = 0;

  protected:
    ~RowAddedObserver() = default;
};

class ReportList {
  public:
    virtual ~ReportList();
    ReportList(const ReportList&) = delete;
    ReportList& operator=(const ReportList&) = delete;

    // --- rows ---

    // Rows in storage, free slots included.
    std::size_t RowCount() const { return rows_->Count(); }
    std::size_t RowCapacity() const { return rows_->Capacity(); }
    // The size of one stored row in bytes.
    std::size_t GetRowSize() const { return rows_->RowSize(); }

    // The row at `index` (below RowCount()). References stay valid until the next AddRow;
    // indexes stay valid for the life of the list.
    ReportRow& RowByIndex(std::size_t index) { return rows_->At(index); }
    const ReportRow& RowByIndex(std::size_t index) const { return rows_->At(index); }

    // Stores a copy of `record`: over the first free slot when reuse is on (keeping the slot's
    // ImageIndex), otherwise appended with ImageIndex -1 (then OnRowAdded runs). Returns the
    // stored row's index, or nothing when the record is not of this list's row type or there was
    // no memory (the stored rows stay as they were).
    std::optional<std::size_t> AddRow(const ReportRow& record);

    // Makes the row at `index` (below RowCount()) a free slot. Rows become free slots only
    // through here: the search for a free slot to reuse starts past the rows known to be live.
    void FreeRow(std::size_t index);

    // --- changed rows ---
    // The rows whose values changed since the changes were last cleared: AddRow notes every row
    // it stores, a derived list notes the rows it changes. Readers use them to skip what did not
    // change: a row changed in place must be noted to be seen (the list view's sort again, the
    // network table's channels and best mark). When more rows changed than the record keeps, it
    // overflows and then stands for "any row may have changed".
    void NoteRowChanged(std::size_t index);
    std::span<const std::uint32_t> ChangedRows() const { return changedRows_; }
    bool ChangesOverflowed() const { return changesOverflowed_; }
    void ClearChangedRows();

    // The first row in storage order that is not a free slot and for which IsSameRow(record,
    // row) holds.
    virtual std::optional<std::size_t> FindRow(const ReportRow& record) const;

    // Whether `record` and the stored `row` are the same thing; the base asks the record's
    // SameKey.
    virtual bool IsSameRow(const ReportRow& record, const ReportRow& row) const;

    // ReleaseRow on every stored row, then frees the row array (count and capacity 0).
    virtual void ReleaseRows();

    // Reloads the rows from the derived table's source; the base has none.
    virtual void LoadRows();

    std::size_t GrowthStep() const { return growthStep_; }
    void SetGrowthStep(std::size_t step) { growthStep_ = step == 0 ? 1 : step; }
    bool ReuseFreeSlots() const { return reuseFreeSlots_; }
    void SetReuseFreeSlots(bool on) { reuseFreeSlots_ = on; }

    // --- row texts and order ---

    const Platform& GetPlatform() const { return platform_; }

    // The text of one cell (see ReportRow::GetColumnText).
    std::u16string_view GetColumnText(std::size_t row, int column, std::u16string& buffer) const {
        return RowByIndex(row).GetColumnText(column, platform_, buffer);
    }

    // Row a's CompareColumn against row b. A column orders either every pair of rows itself or
    // none (kNoOpinion for every pair: the texts decide).
    virtual int CompareRows(int column, const ReportRow& a, const ReportRow& b) const;
    // The row's SortNumber: what CompareRows orders by, when it is a number.
    virtual std::optional<std::int64_t> SortNumber(int column, const ReportRow& row) const;

    // The ascending order of two stored rows by one column: CompareRows, and when that has no
    // opinion, the two column texts by CompareTextNoCase (each fetched into its own buffer).
    int CompareRowsOrTexts(int column,
                           std::size_t a,
                           std::size_t b,
                           std::u16string& bufferA,
                           std::u16string& bufferB) const;

    // --- hooks of the list view ---

    // The image of a row's list item.
    virtual int GetRowImage(const ReportRow& row) const;
    // The list's title: the string-table text of the title identifier, empty when it is 0.
    virtual std::u16string GetTitle() const;
    // Runs after a row was appended; the base tells the row-added observer.
    virtual void OnRowAdded();
    void SetRowAddedObserver(RowAddedObserver* observer) { rowAddedObserver_ = observer; }
    // The progress text format ("%d" receives the row count); empty for none.
    virtual std::u16string GetProgressFormat() const;
    // Whether find looks into a column.
    virtual bool IsColumnSearchable(int column) const;
    // Whether one of the row's searchable columns, in identifier order, matches the query
    // (CellMatchesFind, report/find.h); display order and visibility do not matter. `buffer`
    // receives the column texts.
    virtual bool RowMatchesFind(const ReportRow& row,
                                const FindQuery& query,
                                std::u16string& buffer) const;
    // Whether a live row gets a list item.
    virtual bool IsRowShown(const ReportRow& row, std::size_t index) const;
    // True when IsRowShown answers true for every live row, whatever the row holds: the list
    // view then looks only at the rows added since it last looked, as long as LiveRowChanges
    // stays the same. False in the base (a derived list may hide rows).
    virtual bool ShowsEveryLiveRow() const;
    // Counts the stored rows that became free slots, the free slots filled again and the
    // releases of every row.
    std::uint64_t LiveRowChanges() const { return liveRowChanges_; }
    // The colours of a row while the list draws it; the base leaves them alone.
    virtual void GetRowColors(const ReportRow& row, RowColors& colors) const;

    // --- hooks of the exports (report/export.h) ---

    // The colours of the HTML header cells, 0x00BBGGRR or -1 for none: light grey and none.
    virtual std::int32_t GetHeaderBackColor() const;
    virtual std::int32_t GetHeaderTextColor() const;
    // The title the XML root element is named after: the built-in text of the title, or the
    // title when the list has no title identifier.
    virtual std::u16string GetXmlRootName() const;
    // The XML declaration and root start, and the root end.
    virtual void WriteXmlHead(ExportContext& context) const;
    virtual void WriteXmlFoot(ExportContext& context) const;
    // The HTML document around the rows; the base writes nothing.
    virtual void WriteHtmlHead(ExportContext& context) const;
    virtual void WriteHtmlFoot(ExportContext& context) const;
    // An HTML value cell's style: its back colour taken along the format's palette by display
    // position (of columnCount columns); no text colour, no size, not bold.
    virtual void GetCellStyle(int format,
                              int displayIndex,
                              const ReportRow& row,
                              int columnCount,
                              CellStyle& style) const;
    // The palette of the value cells: white alone in the base.
    virtual std::span<const std::uint32_t> GetCellColorTable(int format) const;
    // Applied to every escaped HTML value of a row's column; the base leaves it as it is.
    virtual void FilterCellHtml(std::u16string& escaped, const ReportRow& row, int column) const;

    unsigned TitleId() const { return titleId_; }

  protected:
    ReportList(const Platform& platform, std::unique_ptr<RowArrayBase> rows);

    // Runs after AddRow stored a row at `index`, whether appended or over a free slot.
    virtual void OnRowStored(std::size_t index);

    void SetTitleId(unsigned id) { titleId_ = id; }

  private:
    Platform platform_;
    std::unique_ptr<RowArrayBase> rows_;
    std::size_t growthStep_ = kReportListGrowthStep;
    bool reuseFreeSlots_ = true;
    std::size_t liveBelow_ = 0;  // no row below this index is a free slot
    std::uint64_t liveRowChanges_ = 0;
    std::vector<std::uint32_t> changedRows_;
    bool changesOverflowed_ = false;
    unsigned titleId_ = 0;
    RowAddedObserver* rowAddedObserver_ = nullptr;
};

}  // namespace zembrin
