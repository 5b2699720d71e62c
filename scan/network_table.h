// The network table: the program's memory of every access point heard since it started. Each
// scan snapshot is merged into its rows (keyed by SSID without regard to case plus MAC address):
// signal statistics, detection times, channel numbers, vendor names and the best open network.
// Rows are only ever added or updated, never removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/report_list.h"
#include "scan/network_entry.h"
#include "scan/oui_database.h"
#include "scan/snapshot_records.h"
#include "support/platform.h"

namespace zembrin {

inline constexpr std::size_t kNetworkTableGrowthStep = 64;  // rows

// The credit line of the HTML report links the product's web page.
inline constexpr std::u16string_view kProductName = u"Zembrin";
inline constexpr std::u16string_view kProductAddress = u"https://zembrin.example/";

// The colours of the best open network's row when the mark is shown.
inline constexpr std::uint32_t kBestRowTextColor = 0x000000;        // RGB(0, 0, 0)
inline constexpr std::uint32_t kBestRowBackgroundColor = 0xE8FFE8;  // RGB(232, 255, 232)

class NetworkTable final : public ReportList {
  public:
    explicit NetworkTable(const Platform& platform);
    ~NetworkTable() override;

    // The lists of the snapshot to merge next. They belong to the caller and must stay valid
    // until MergeSnapshot returns; the merge forgets them when it ends.
    void SetSnapshotLists(const SnapshotLists& lists) { lists_ = lists; }

    // Folds the lists currently set into the rows, then brings every row's channel number and
    // the best open network up to date. Only the rows noted as changed (ReportList::
    // ChangedRows; the merge notes its own) and the rows added since are looked at again: a
    // row changed in place elsewhere must be noted. NewEntryCount() then tells how many rows
    // were added.
    void MergeSnapshot();
    void LoadRows() override { MergeSnapshot(); }

    // Rows added by the last merge.
    std::size_t NewEntryCount() const { return newEntryCount_; }

    // The entries built by the last merge, before they were folded into the rows.
    const std::vector<NetworkEntry>& FreshEntries() const { return freshEntries_; }

    // The row at `index`. A stored row's key (Ssid, MacAddress) changes only through AddRow: the
    // key index behind FindRow relies on it.
    NetworkEntry& EntryAt(std::size_t index) {
        return static_cast<NetworkEntry&>(RowByIndex(index));
    }
    const NetworkEntry& EntryAt(std::size_t index) const {
        return static_cast<const NetworkEntry&>(RowByIndex(index));
    }

    OuiDatabase& Vendors() { return vendors_; }
    const OuiDatabase& Vendors() const { return vendors_; }

    // The best row is drawn in its own colours only while this is on.
    void SetMarkBestNetwork(bool on) { markBestNetwork_ = on; }
    bool MarkBestNetwork() const { return markBestNetwork_; }

    // Same access point: Ssid equal without regard to case and the six MAC bytes equal.
    bool IsSameRow(const ReportRow& record, const ReportRow& row) const override;
    // As ReportList::FindRow (the first live row in storage order with the same key), answered
    // from an index of the keys.
    std::optional<std::size_t> FindRow(const ReportRow& record) const override;
    void ReleaseRows() override;

    std::u16string GetProgressFormat() const override;
    bool IsColumnSearchable(int column) const override;
    bool ShowsEveryLiveRow() const override { return true; }
    void GetRowColors(const ReportRow& row, RowColors& colors) const override;

    // What the language file asks of HTML output: the character set the page head declares
    // (none when empty) and right-to-left layout of the page.
    void SetHtmlLanguage(std::u16string charset, bool rightToLeft);
    // The HTML document around the exported rows: title, credit line and (horizontal layout)
    // the header row; then the table and document ends.
    void WriteHtmlHead(ExportContext& context) const override;
    void WriteHtmlFoot(ExportContext& context) const override;

  protected:
    void OnRowStored(std::size_t index) override;

  private:
    void AddAvailableNetworks(std::span<const AvailableNetworkRecord> records);
    void AddBssEntries(std::span<const BssRecord> records);
    void AddWzcRecords(std::span<const std::uint8_t> block, bool hasAvailableList);
    // The fresh entries of one network (the SSID compared without case), as an access point of
    // a list looks for its own: the first one that no access point has taken yet, and, when
    // every one is taken, the last of them.
    struct FreshMatch {
        NetworkEntry* unpaired = nullptr;
        const NetworkEntry* lastPaired = nullptr;
    };
    // The fresh entries of one name, chained through freshNext_ in their order.
    static constexpr std::uint32_t kNoFreshEntry = 0xFFFFFFFF;
    struct FreshGroup {
        std::uint32_t first = kNoFreshEntry;
        std::uint32_t last = kNoFreshEntry;
        std::uint32_t firstUnpaired = kNoFreshEntry;  // no entry before this one is unpaired
    };
    static std::uint64_t NameHash(std::u16string_view name);
    FreshMatch FindFreshEntry(std::u16string_view ssid);
    bool AppendFresh(const NetworkEntry& entry);
    void LookUpCompany(NetworkEntry& entry);
    // The SSID's text, in a buffer that the next call reuses.
    std::u16string_view ConvertSsid(const SsidBytes& ssid);
    void FoldFreshEntries();
    // Sets a row's channel number from its frequency; its average when it is a live open row,
    // else 0.
    std::uint16_t MarkChannel(std::size_t index);
    // MarkChannel on the rows noted as changed before the merge (the first changedBefore of
    // ChangedRows) and on the rows beyond the averages kept, keeping their averages; false when
    // every row must be visited instead.
    bool MarkChangedRows(std::size_t changedBefore);
    void MarkChannelsAndBest(std::size_t changedBefore);

    static std::uint64_t KeyHash(const NetworkEntry& entry);
    // FindRow of an entry whose KeyHash is `hash`.
    std::optional<std::size_t> FindRowByHash(const NetworkEntry& entry, std::uint64_t hash) const;
    // Hints to the processor: the index slot, and the row the slot names, of a key hash.
    void PrefetchKeySlot(std::uint64_t hash) const;
    void PrefetchRow(std::uint64_t hash) const;

    SnapshotLists lists_;
    std::vector<NetworkEntry> freshEntries_;
    // The fresh entries by the hash of their case-folded SSID, while a merge runs, in open
    // addressing with linear probing (a power-of-two number of slots, at most half in use);
    // when two names share a hash the merge walks the entries instead.
    struct FreshSlot {
        std::uint64_t hash = 0;
        FreshGroup group;
        bool used = false;
    };
    FreshGroup* FindFreshGroup(std::uint64_t hash);
    // A hint to the processor: the slot of the group of a name the list sends.
    void PrefetchFreshGroup(const SsidBytes& ssid) const;
    // The group of a hash, added when there is none; may throw std::bad_alloc.
    FreshGroup& AddFreshGroup(std::uint64_t hash);
    FreshGroup& PlaceFreshSlot(const FreshSlot& added);
    // Empties the groups, with room for `expected` names; may throw std::bad_alloc.
    void ClearFreshGroups(std::size_t expected);
    std::vector<FreshSlot> freshSlots_;
    std::size_t freshGroupCount_ = 0;
    std::u16string ssidText_;                 // ConvertSsid's buffer
    std::vector<std::uint32_t> freshNext_;    // per fresh entry: the next one of its name
    std::vector<std::uint64_t> freshHashes_;  // per fresh entry: its KeyHash, while it is folded
    std::vector<std::uint32_t> visitRows_;    // the rows MarkChangedRows visits
    bool freshNamesCollide_ = false;
    std::size_t newEntryCount_ = 0;
    OuiDatabase vendors_;
    // The vendor name of each MAC prefix looked up so far, with the list's bytes it came from.
    struct VendorName {
        std::string source;
        SharedText<255> text;
    };
    std::unordered_map<std::uint32_t, VendorName> vendorNames_;
    bool markBestNetwork_ = true;
    // Per row: its average signal when it is a live open network, else 0; kept for the rows
    // visited so far, so that finding the best row does not visit every row.
    std::vector<std::uint16_t> openAverages_;
    std::optional<std::size_t> bestRow_;  // the row marked best
    std::u16string htmlCharset_;
    bool htmlRightToLeft_ = false;
    // The rows by key hash, in open addressing with linear probing (a power-of-two number of
    // slots, at most half in use). Entries may be stale (a slot reused for another key); every
    // candidate is checked with IsSameRow.
    struct KeySlot {
        std::uint64_t hash = 0;
        std::uint32_t row = kNoKeyRow;
    };
    static constexpr std::uint32_t kNoKeyRow = 0xFFFFFFFF;
    // Stores the pair unless stored before; true when stored now.
    bool StoreKey(std::uint64_t hash, std::uint32_t row);
    // Grows the index to room for `keys` keys; may throw std::bad_alloc (the index is then as
    // it was).
    void ReserveKeySlots(std::size_t keys);
    std::vector<KeySlot> keySlots_;
    std::size_t keyCount_ = 0;
    bool indexBroken_ = false;  // an index entry could not be stored: FindRow scans the rows
};

}  // namespace zembrin
