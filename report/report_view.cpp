/*
 * Keeps a list control's items in step with the rows of a ReportList. order_ holds the row index
 * of each item in display order, and listed_ marks the rows that have an item. SyncListView adds
 * and removes items as rows are stored, freed or hidden. Sort picks a key and reorders the items
 * through OrderItems, using cached per-row keys: numbers, case-folded texts in one pool, or direct
 * row comparisons. Selection and focus are recorded by row before items move and are given back by
 * item afterwards, and the record of changed rows is cleared after every sort.
 */
#include "report/report_view.h"

#include "support/containers.h"
#include "support/text_util.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace zembrin {

// --- pure rules ---

std::optional<std::u16string> ProgressText(std::u16string_view format, std::size_t rowCount) {
    // A progress text appears only when the row count is a nonzero multiple of kProgressStep. Zero
    // rows or an empty format gives nothing.
    if (rowCount == 0 || rowCount % kProgressStep != 0 || format.empty()) {
        return std::nullopt;
    }
    std::u16string text = FillNumber(format, static_cast<long long>(rowCount));
    if (text.size() > kMaxProgressTextCount) {
        text.resize(kMaxProgressTextCount);
    }
    return text;
}

// --- ReportView ---

ReportView::ReportView(ReportList& list) : list_(list) {}

ReportView::~ReportView() = default;

// Work buffers are reserved in a local array and the columns are attached before any member
// changes. If either step fails, false is returned and the view's item state is left as it was.
bool ReportView::Attach(ListControl* control, std::span<const ColumnTableEntry> table) {
    std::array<std::u16string, kWorkBufferCount> buffers;
    try {
        for (std::u16string& buffer : buffers) {
            buffer.reserve(kWorkBufferSize);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!columns_.Attach(control, table, list_.GetPlatform().text)) {
        return false;
    }
    buffers_.swap(buffers);
    control_ = control;
    order_.clear();
    listed_.clear();
    syncedEveryRow_ = false;
    // Resetting the sorted key and clearing syncedEveryRow_ make the next sort and the next sync
    // take their full paths.
    sortedKey_.reset();
    sortedCount_ = 0;
    if (control_ != nullptr) {
        // Shows the now empty order, so the control drops any items it had from an earlier attach.
        control_->ShowItems(order_);
    }
    return true;
}

std::optional<std::size_t> ReportView::RowAt(int item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= order_.size()) {
        return std::nullopt;
    }
    const std::size_t row = order_[static_cast<std::size_t>(item)];
    // An item can name a row at or past RowCount once the list has released its rows; such an item
    // maps to no row.
    if (row >= list_.RowCount()) {
        return std::nullopt;
    }
    return row;
}

std::optional<int> ReportView::ItemOfRow(std::size_t row) const {
    if (row >= listed_.size() || listed_[row] == 0) {
        return std::nullopt;
    }
    // listed_ rejects rows without an item cheaply; a row that has one costs a linear search of
    // order_.
    const auto found = std::find(order_.begin(), order_.end(), static_cast<std::uint32_t>(row));
    if (found == order_.end()) {
        return std::nullopt;
    }
    return static_cast<int>(found - order_.begin());
}

// Rows are recorded next to the item numbers, so RestoreSelection can follow them to their new
// items after a reorder. Items outside order_ are kept in items but give no row.
ReportView::SelectionRows ReportView::TakeSelection() const {
    SelectionRows selection;
    if (control_ == nullptr) {
        return selection;
    }
    selection.items = control_->SelectedItems();
    selection.focusedItem = control_->FocusedItem();
    selection.rows.reserve(selection.items.size());
    for (const int item : selection.items) {
        if (item >= 0 && static_cast<std::size_t>(item) < order_.size()) {
            selection.rows.push_back(order_[static_cast<std::size_t>(item)]);
        }
    }
    if (selection.focusedItem && *selection.focusedItem >= 0 &&
        static_cast<std::size_t>(*selection.focusedItem) < order_.size()) {
        selection.focusedRow = order_[static_cast<std::size_t>(*selection.focusedItem)];
    }
    return selection;
}

// Rows are mapped back to their new items. For example, selected rows 5 and 2 at items 0 and 3
// become items 1 and 7 if row 2 now sits at item 1 and row 5 at item 7. Rows that lost their item
// drop out of the selection.
void ReportView::RestoreSelection(const SelectionRows& selection) {
    if (control_ == nullptr || (selection.rows.empty() && !selection.focusedRow)) {
        return;
    }
    // Row -> its new item, for the rows that had one.
    std::vector<int> itemOf(list_.RowCount(), -1);
    for (std::size_t item = 0; item < order_.size(); ++item) {
        if (order_[item] < itemOf.size()) {
            itemOf[order_[item]] = static_cast<int>(item);
        }
    }
    std::vector<int> items;
    items.reserve(selection.rows.size());
    for (const std::uint32_t row : selection.rows) {
        if (row < itemOf.size() && itemOf[row] >= 0) {
            items.push_back(itemOf[row]);
        }
    }
    std::sort(items.begin(), items.end());
    std::optional<int> focused;
    if (selection.focusedRow && *selection.focusedRow < itemOf.size() &&
        itemOf[*selection.focusedRow] >= 0) {
        focused = itemOf[*selection.focusedRow];
    }
    // The control is told only when the sorted items or the focus differ from what was recorded.
    if (items != selection.items || focused != selection.focusedItem) {
        control_->SelectItems(items, focused);
    }
}

void ReportView::SyncListView() {
    if (control_ == nullptr) {
        return;
    }
    const std::size_t rowCount = list_.RowCount();
    const std::size_t syncedRows = listed_.size();
    // Fast path: every live row is shown, the last sync was a full one, and no row was freed or
    // reused since then. Only rows at or past the old listed_ size can need items, and they are
    // appended in storage order after sortedCount_, so the next sort treats them as unsorted.
    if (list_.ShowsEveryLiveRow() && syncedEveryRow_ && syncedRows <= rowCount &&
        syncedLiveRowChanges_ == list_.LiveRowChanges()) {
        // No row went and none came back since the last sync: only the rows added since can
        // need items.
        try {
            listed_.resize(rowCount, 0);
            for (std::size_t index = syncedRows; index < rowCount; ++index) {
                ReportRow& row = list_.RowByIndex(index);
                if (!row.IsFree()) {
                    row.ImageIndex = list_.GetRowImage(row);
                    order_.push_back(static_cast<std::uint32_t>(index));
                    listed_[index] = 1;
                }
            }
        } catch (const std::bad_alloc&) {
            // Rows not reached get their items at the next sync, which looks at every row.
            syncedEveryRow_ = false;
        }
        // Runs on failure too, so the control matches whatever order_ holds.
        control_->ShowItems(order_);
        return;
    }
    // Cleared before the work, so that a failure leaves the next sync on this full path.
    syncedEveryRow_ = false;
    try {
        // Per row: 1 when it is shown, 2 once its item is found. The marks are kept apart from
        // the rows so that the walk over the items, in display order, does not visit the rows.
        marks_.assign(rowCount, 0);
        for (std::size_t index = 0; index < rowCount; ++index) {
            const ReportRow& row = list_.RowByIndex(index);
            marks_[index] = (!row.IsFree() && list_.IsRowShown(row, index)) ? 1 : 0;
        }
        listed_.resize(rowCount, 0);
        // Reserves room for every shown row, so the appends below never reallocate and cannot
        // throw once items have started to be removed.
        order_.reserve(order_.size() + rowCount - std::min(rowCount, order_.size()));
        SelectionRows selection;
        // The items of rows that went, in one pass that keeps the others' order.
        std::size_t kept = 0;
        std::size_t keptSorted = 0;
        // Compacts order_ in place. Kept items are marked 2, and keptSorted counts those inside
        // the sorted prefix. For example, order_ [4,7,2,9] with sortedCount_ 3 and row 7 freed
        // becomes [4,2,9] with sortedCount_ 2.
        for (std::size_t item = 0; item < order_.size(); ++item) {
            const std::uint32_t index = order_[item];
            if (index < rowCount && marks_[index] == 1) {
                marks_[index] = 2;
                if (item < sortedCount_) {
                    ++keptSorted;
                }
                order_[kept++] = index;
                continue;
            }
            // Until the first removal, each write put a row back in its own place, so order_ still
            // matches the control's items when the selection is read.
            if (kept == item) {
                // The first item to go: selection and focus are taken before anything moves.
                selection = TakeSelection();
            }
            if (index < rowCount) {
                listed_[index] = 0;
            }
        }
        const bool removed = kept != order_.size();
        order_.resize(kept);
        sortedCount_ = keptSorted;
        // Rows still marked 1 are shown but had no item; they get one at the end, in storage
        // order.
        for (std::size_t index = 0; index < rowCount; ++index) {
            if (marks_[index] != 1) {
                continue;
            }
            ReportRow& row = list_.RowByIndex(index);
            row.ImageIndex = list_.GetRowImage(row);
            order_.push_back(static_cast<std::uint32_t>(index));
            listed_[index] = 1;
        }
        control_->ShowItems(order_);
        // Selection needs restoring only when items were removed, because appended items do not
        // shift existing item numbers.
        if (removed) {
            RestoreSelection(selection);
        }
        syncedEveryRow_ = true;
        // Remembered so a later sync can tell whether rows were freed or reused since this one.
        syncedLiveRowChanges_ = list_.LiveRowChanges();
    } catch (const std::bad_alloc&) {
        // The items stay as the control has them; the next sync tries again.
        control_->ShowItems(order_);
    }
}

// The changed rows are cleared after every sort, even without a control. The next incremental
// placement therefore sees only the changes made after this sort.
void ReportView::Sort(std::uint32_t requested, bool keepDirection) {
    columns_.SelectSortKey(requested, keepDirection);
    if (control_ != nullptr) {
        try {
            const SelectionRows selection = TakeSelection();
            if (OrderItems()) {
                control_->ShowItems(order_);
                RestoreSelection(selection);
            }
        } catch (const std::bad_alloc&) {
            // The items keep the order they had; the keys are taken again next time.
            sortedKey_.reset();
            DropKeys();
        }
    }
    list_.ClearChangedRows();
}

// Swapping with empty containers releases their memory, which clear alone does not do.
void ReportView::DropKeys() {
    keyKind_ = KeyKind::Rows;
    keysColumn_.reset();
    std::vector<std::int64_t>().swap(keyNumbers_);
    std::vector<std::uint32_t>().swap(keyTextStarts_);
    std::vector<std::uint32_t>().swap(keyTextEnds_);
    std::u16string().swap(keyPool_);
    keyPoolGarbage_ = 0;
    sortScratch_.Release();
}

// The key kind is chosen from the first item's row. If it has a SortNumber, every listed row needs
// one. If CompareRows answers kNoOpinion, case-folded texts are used. Otherwise the rows are
// compared directly, which relies on a column ordering either every pair of rows or none. Keys are
// indexed by row, and rows without an item keep 0.
void ReportView::TakeKeys() {
    const int column = SortColumn(columns_.CurrentSortKey());
    const std::size_t rowCount = list_.RowCount();
    keyKind_ = KeyKind::Rows;
    keysColumn_ = column;
    keyPoolGarbage_ = 0;
    if (order_.empty()) {
        return;
    }
    const ReportRow& first = list_.RowByIndex(order_.front());
    if (list_.SortNumber(column, first)) {
        ClearForReuse(keyNumbers_, rowCount);
        keyNumbers_.resize(rowCount, 0);
        for (std::size_t row = 0; row < rowCount; ++row) {
            if (row < listed_.size() && listed_[row] != 0) {
                const std::optional<std::int64_t> number =
                    list_.SortNumber(column, list_.RowByIndex(row));
                if (!number) {
                    // keyKind_ is still Rows here, so the partly filled numbers are never read.
                    return;  // not a number for every row: the rows are compared
                }
                keyNumbers_[row] = *number;
            }
        }
        keyKind_ = KeyKind::Numbers;
        return;
    }
    if (list_.CompareRows(column, first, first) != kNoOpinion) {
        return;
    }
    ClearForReuse(keyTextStarts_, rowCount);
    ClearForReuse(keyTextEnds_, rowCount);
    keyTextStarts_.resize(rowCount, 0);
    keyTextEnds_.resize(rowCount, 0);
    keyPool_.clear();
    for (std::size_t row = 0; row < rowCount; ++row) {
        if (row < listed_.size() && listed_[row] != 0 && !AppendTextKey(row, column)) {
            return;
        }
    }
    keyKind_ = KeyKind::Texts;
}

// Only A-Z are folded, as CompareTextNoCase does, so comparing pool texts by code unit gives the
// list's text order. For example, "Abc" appended at pool size 10 stores "abc" with start 10 and
// end 13. Offsets are 32-bit, so a pool that would pass that range fails instead.
bool ReportView::AppendTextKey(std::size_t row, int column) {
    const std::u16string_view text = list_.GetColumnText(row, column, buffers_[0]);
    if (keyPool_.size() + text.size() > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    const std::size_t start = keyPool_.size();
    keyPool_.append(text);
    for (std::size_t i = start; i < keyPool_.size(); ++i) {
        const char16_t c = keyPool_[i];
        if (c >= u'A' && c <= u'Z') {
            keyPool_[i] = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    keyTextStarts_[row] = static_cast<std::uint32_t>(start);
    keyTextEnds_[row] = static_cast<std::uint32_t>(keyPool_.size());
    return true;
}

// Refreshes the keys of the given rows only. With no cached keys it succeeds trivially. A row
// without a number returns false, and the caller then sorts everything.
bool ReportView::RetakeKeys(std::span<const std::uint32_t> rows) {
    if (!keysColumn_ || keyKind_ == KeyKind::Rows) {
        return keyKind_ == KeyKind::Rows;  // the rows themselves are compared
    }
    const int column = *keysColumn_;
    const std::size_t rowCount = list_.RowCount();
    if (keyKind_ == KeyKind::Numbers) {
        // Rows added since TakeKeys get key slots here.
        keyNumbers_.resize(rowCount, 0);
        for (const std::uint32_t row : rows) {
            const std::optional<std::int64_t> number =
                list_.SortNumber(column, list_.RowByIndex(row));
            if (!number) {
                return false;
            }
            keyNumbers_[row] = *number;
        }
        return true;
    }
    keyTextStarts_.resize(rowCount, 0);
    keyTextEnds_.resize(rowCount, 0);
    for (const std::uint32_t row : rows) {
        // The row's previous text becomes unused pool space; a row never keyed has start and end 0
        // and adds nothing.
        keyPoolGarbage_ += keyTextEnds_[row] - keyTextStarts_[row];
        if (!AppendTextKey(row, column)) {
            return false;
        }
    }
    // For example, a 1000-unit pool with 600 garbage units is rebuilt as a 400-unit pool holding
    // only the listed rows' texts.
    if (keyPoolGarbage_ > keyPool_.size() / 2) {
        // More than half the pool is texts of keys retaken since: the listed rows' keys are
        // copied into a new pool.
        std::u16string pool;
        pool.reserve(keyPool_.size() - keyPoolGarbage_);
        for (std::size_t row = 0; row < rowCount; ++row) {
            if (row < listed_.size() && listed_[row] != 0) {
                const std::uint32_t start = keyTextStarts_[row];
                keyTextStarts_[row] = static_cast<std::uint32_t>(pool.size());
                pool.append(keyPool_, start, keyTextEnds_[row] - start);
                keyTextEnds_[row] = static_cast<std::uint32_t>(pool.size());
            } else {
                keyTextStarts_[row] = 0;
                keyTextEnds_[row] = 0;
            }
        }
        keyPool_.swap(pool);
        keyPoolGarbage_ = 0;
    }
    return true;
}

// Returns -1, 0 or +1, flipped for a descending sort. The Rows case returns directly because
// CompareRowIndexes already applies the direction.
int ReportView::CompareKeys(std::uint32_t a, std::uint32_t b) noexcept {
    int result = 0;
    switch (keyKind_) {
        case KeyKind::Numbers:
            result =
                keyNumbers_[a] < keyNumbers_[b] ? -1 : (keyNumbers_[b] < keyNumbers_[a] ? 1 : 0);
            break;
        case KeyKind::Texts: {
            const std::u16string_view pool(keyPool_);
            const std::u16string_view x =
                pool.substr(keyTextStarts_[a], keyTextEnds_[a] - keyTextStarts_[a]);
            const std::u16string_view y =
                pool.substr(keyTextStarts_[b], keyTextEnds_[b] - keyTextStarts_[b]);
            const int order = x.compare(y);
            result = order < 0 ? -1 : (order > 0 ? 1 : 0);
            break;
        }
        case KeyKind::Rows:
            return CompareRowIndexes(a, b);
    }
    return keysDescending_ ? -result : result;
}

void ReportView::SortByKeys(std::vector<std::uint32_t>& rows) {
    switch (keyKind_) {
        case KeyKind::Numbers:
            StableSortByNumbers(rows, keyNumbers_, keysDescending_, &sortScratch_);
            break;
        case KeyKind::Texts:
            StableSortByTexts(rows, keyPool_, keyTextStarts_, keyTextEnds_, keysDescending_,
                              &sortScratch_);
            break;
        case KeyKind::Rows: {
            const auto before = [this](std::uint32_t a, std::uint32_t b) {
                return CompareRowIndexes(a, b) < 0;
            };
            // std::stable_sort keeps rows that compare equal in their current item order.
            std::stable_sort(rows.begin(), rows.end(), before);
            break;
        }
    }
}

bool ReportView::OrderItems() {
    const SortKey key = columns_.CurrentSortKey();
    keysDescending_ = IsSortDescending(key);
    std::vector<std::uint32_t>& ordered = ordered_;
    ClearForReuse(ordered, order_.size());
    bool placed = false;
    // The incremental path needs the same key as the last sort, keys taken for that key's column,
    // and a change record that did not overflow.
    if (sortedKey_ == key && keysColumn_ == SortColumn(key) && !list_.ChangesOverflowed()) {
        placed = PlaceChangedItems(ordered);
    }
    if (!placed) {
        // Every listed row's key is taken again: the order no longer depends on what was
        // noted as changed.
        TakeKeys();
        // Sorting starts from the current order, so rows with equal keys keep their places under a
        // stable sort.
        ordered = order_;
        SortByKeys(ordered);
    }
    sortedKey_ = key;
    // After either path every item counts as sorted.
    sortedCount_ = ordered.size();
    // False tells Sort that nothing moved, so the control is not reloaded.
    if (ordered == order_) {
        return false;
    }
    order_.swap(ordered);
    return true;
}

// The items sorted before by the same key stay in their order when their rows did not change:
// only the changed rows and the items added since get their keys again and are sorted, then
// each is placed after the staying items that do not sort after it. False when that would not
// pay (then everything is sorted), or, when the rows themselves are compared, an unchanged row
// is found out of place (a change nobody noted).
bool ReportView::PlaceChangedItems(std::vector<std::uint32_t>& ordered) {
    const std::size_t rowCount = list_.RowCount();
    moving_.assign(rowCount, 0);
    std::size_t movingCount = 0;
    const auto mark = [&](std::uint32_t row) {
        if (row < rowCount && moving_[row] == 0) {
            moving_[row] = 1;
            ++movingCount;
        }
    };
    for (const std::uint32_t row : list_.ChangedRows()) {
        if (row < listed_.size() && listed_[row] != 0) {
            mark(row);
        }
    }
    // Items past sortedCount_ were appended by syncs since the last sort.
    for (std::size_t item = sortedCount_; item < order_.size(); ++item) {
        mark(order_[item]);
    }
    // For example, with 1000 items at most 266 rows may move; past that, a full sort is used.
    if (movingCount > order_.size() / 4 + 16) {
        return false;
    }
    std::vector<std::uint32_t>& staying = staying_;
    std::vector<std::uint32_t>& moving = movingRows_;
    ClearForReuse(staying, order_.size());
    ClearForReuse(moving, movingCount);
    staying.reserve(order_.size());
    moving.reserve(movingCount);
    for (const std::uint32_t row : order_) {
        if (row < rowCount && moving_[row] != 0) {
            moving.push_back(row);
            continue;
        }
        // Direct row comparisons have no cached keys to show an unnoted change, so the staying
        // rows are checked to be in order pairwise.
        if (keyKind_ == KeyKind::Rows && !staying.empty() && CompareKeys(staying.back(), row) > 0) {
            return false;
        }
        staying.push_back(row);
    }
    if (!RetakeKeys(moving)) {
        return false;
    }
    SortByKeys(moving);
    // Each moving row goes after the staying rows that do not sort after it: its place is
    // searched from the last one's onwards in growing steps, then halved, so that a few changed
    // rows among many cost few comparisons.
    ordered.reserve(order_.size());
    std::size_t from = 0;
    // Moving rows are sorted, so from only grows. With 10 staying rows where the row sorts after
    // items 0 to 5, probes 0, 1, 2, 4 and 8 give the range 5 to 8, which halves to 6. An equal key
    // places the moving row after the staying rows that compare equal.
    for (const std::uint32_t row : moving) {
        const auto after = [&](std::size_t index) { return CompareKeys(row, staying[index]) < 0; };
        std::size_t low = from;
        std::size_t step = 1;
        std::size_t high = from;
        while (high < staying.size() && !after(high)) {
            low = high + 1;
            high = from + step;
            step *= 2;
        }
        high = std::min(high, staying.size());
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (after(middle)) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        ordered.insert(ordered.end(), staying.begin() + static_cast<std::ptrdiff_t>(from),
                       staying.begin() + static_cast<std::ptrdiff_t>(low));
        ordered.push_back(row);
        from = low;
    }
    ordered.insert(ordered.end(), staying.begin() + static_cast<std::ptrdiff_t>(from),
                   staying.end());
    return true;
}

// Rows out of range, or a failure while fetching texts, compare as equal. Nothing can then escape
// into a sort comparator, and the direction is applied here.
int ReportView::CompareRowIndexes(std::size_t a, std::size_t b) noexcept {
    const std::size_t count = list_.RowCount();
    if (a >= count || b >= count) {
        return 0;
    }
    int result = 0;
    try {
        result = list_.CompareRowsOrTexts(SortColumn(columns_.CurrentSortKey()), a, b, buffers_[0],
                                          buffers_[1]);
    } catch (...) {
        return 0;
    }
    result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return IsSortDescending(columns_.CurrentSortKey()) ? -result : result;
}

std::optional<std::u16string> ReportView::RowAddedText(std::size_t rowCount) const {
    // The step is checked before the virtual format is fetched, so most row counts cost no string.
    if (rowCount == 0 || rowCount % kProgressStep != 0) {
        return std::nullopt;
    }
    return ProgressText(list_.GetProgressFormat(), rowCount);
}

}  // namespace zembrin
