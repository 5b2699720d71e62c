#include "scan/network_table.h"

#include <algorithm>
#include <memory>
#include <exception>
#include <new>
#include <string_view>

#include "resources/resource_ids.h"
#include "support/containers.h"
#include "support/grow_array.h"
#include "support/text_util.h"
#include "support/utf8.h"

namespace zembrin {

namespace {

char16_t FoldCase(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The text an Ssid field holds after storing `text` (cut to its length, and at a zero).
std::u16string_view AsStoredSsid(std::u16string_view text) {
    text = text.substr(0, std::min(text.size(), FixedText<34>::kMaxCount));
    const std::size_t zero = text.find(u'\0');
    return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

std::uint32_t HighestBssRate(const BssRecord& record) {
    const std::size_t count = std::min<std::size_t>(record.RateSetLength, kMaxRateCount);
    std::uint32_t highest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        highest = std::max<std::uint32_t>(highest, (record.RateSet[i] >> 1) & 0x3FFF);
    }
    return highest;
}

std::uint32_t HighestWzcRate(const WzcBssidRecord& record) {
    std::uint32_t highest = 0;
    for (std::uint8_t rate : record.SupportedRates) {
        highest = std::max<std::uint32_t>(highest, rate & 0x7F);
    }
    return highest / 2;
}

// Signal quality of a WZC record: 2 x RSSI + 200, within 0-100.
std::uint16_t QualityFromRssi(std::int32_t rssi) {
    const std::int64_t quality = 2 * static_cast<std::int64_t>(rssi) + 200;
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(quality, 0, 100));
}

}  // namespace

NetworkTable::NetworkTable(const Platform& platform)
    : ReportList(platform, std::make_unique<RowArray<NetworkEntry>>()) {
    SetGrowthStep(kNetworkTableGrowthStep);
    SetReuseFreeSlots(true);
    SetTitleId(IDS_NETWORK_LIST);
}

NetworkTable::~NetworkTable() = default;

// --- key ---

bool NetworkTable::IsSameRow(const ReportRow& record, const ReportRow& row) const {
    const auto* a = dynamic_cast<const NetworkEntry*>(&record);
    const auto* b = dynamic_cast<const NetworkEntry*>(&row);
    return a != nullptr && b != nullptr && a->MacAddress == b->MacAddress &&
           EqualsNoCase(a->Ssid.View(), b->Ssid.View());
}

std::uint64_t NetworkTable::KeyHash(const NetworkEntry& entry) {
    // FNV-1a over the case-folded name and the MAC address.
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::uint32_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    for (char16_t c : entry.Ssid.View()) {
        mix(FoldCase(c));
    }
    mix(0x10000);  // ends the name
    for (std::uint8_t byte : entry.MacAddress) {
        mix(byte);
    }
    return hash;
}

std::optional<std::size_t> NetworkTable::FindRow(const ReportRow& record) const {
    const auto* entry = dynamic_cast<const NetworkEntry*>(&record);
    if (entry == nullptr || indexBroken_) {
        return ReportList::FindRow(record);
    }
    return FindRowByHash(*entry, KeyHash(*entry));
}

std::optional<std::size_t> NetworkTable::FindRowByHash(const NetworkEntry& entry,
                                                       std::uint64_t hash) const {
    if (indexBroken_) {
        return ReportList::FindRow(entry);
    }
    if (keySlots_.empty()) {
        return std::nullopt;
    }
    // Every row stored under the key lies on the hash's probe run; the lowest live one counts.
    const std::size_t mask = keySlots_.size() - 1;
    std::optional<std::size_t> found;
    for (std::size_t slot = hash & mask; keySlots_[slot].row != kNoKeyRow;
         slot = (slot + 1) & mask) {
        const KeySlot& key = keySlots_[slot];
        if (key.hash != hash || (found && key.row >= *found)) {
            continue;
        }
        // Every stored row is a NetworkEntry (the row array holds no other type).
        const auto& row = static_cast<const NetworkEntry&>(RowByIndex(key.row));
        if (!row.IsFree() && row.MacAddress == entry.MacAddress &&
            EqualsNoCase(row.Ssid.View(), entry.Ssid.View())) {
            found = key.row;
        }
    }
    return found;
}

void NetworkTable::PrefetchKeySlot(std::uint64_t hash) const {
    if (!keySlots_.empty()) {
        __builtin_prefetch(&keySlots_[hash & (keySlots_.size() - 1)]);
    }
}

void NetworkTable::PrefetchRow(std::uint64_t hash) const {
    if (keySlots_.empty()) {
        return;
    }
    const KeySlot& key = keySlots_[hash & (keySlots_.size() - 1)];
    if (key.row != kNoKeyRow && key.hash == hash && key.row < RowCount()) {
        // The fields a merge reads and writes: from the start up to the first characters of
        // the SSID (the key and the updated fields lie before it).
        const auto& row = static_cast<const NetworkEntry&>(RowByIndex(key.row));
        const auto* ssid = reinterpret_cast<const char*>(&row.Ssid);
        __builtin_prefetch(&row, 1);
        __builtin_prefetch(ssid, 1);
        __builtin_prefetch(ssid + 24, 1);
    }
}

bool NetworkTable::StoreKey(std::uint64_t hash, std::uint32_t row) {
    const std::size_t mask = keySlots_.size() - 1;
    std::size_t slot = hash & mask;
    for (; keySlots_[slot].row != kNoKeyRow; slot = (slot + 1) & mask) {
        if (keySlots_[slot].hash == hash && keySlots_[slot].row == row) {
            return false;  // stored before
        }
    }
    keySlots_[slot] = KeySlot{hash, row};
    return true;
}

void NetworkTable::ReserveKeySlots(std::size_t keys) {
    // At most half the slots in use, so that probe runs stay short.
    if (2 * keys <= keySlots_.size()) {
        return;
    }
    std::size_t size = std::max<std::size_t>(64, keySlots_.size());
    while (size < 2 * keys) {
        size *= 2;
    }
    std::vector<KeySlot> old(size);
    old.swap(keySlots_);
    for (const KeySlot& key : old) {
        if (key.row != kNoKeyRow) {
            StoreKey(key.hash, key.row);
        }
    }
}

void NetworkTable::OnRowStored(std::size_t index) {
    // A free slot filled again gets its channel and average now; rows appended lie beyond the
    // averages kept, where the next merge looks anyway.
    if (index < openAverages_.size()) {
        openAverages_[index] = MarkChannel(index);
    }
    if (indexBroken_) {
        return;
    }
    try {
        ReserveKeySlots(keyCount_ + 1);
        if (StoreKey(KeyHash(EntryAt(index)), static_cast<std::uint32_t>(index))) {
            ++keyCount_;
        }
    } catch (const std::bad_alloc&) {
        // Without the index entry the row could not be found again: fall back to no index.
        std::vector<KeySlot>().swap(keySlots_);
        keyCount_ = 0;
        indexBroken_ = true;
    }
}

void NetworkTable::ReleaseRows() {
    std::vector<std::uint16_t>().swap(openAverages_);
    bestRow_.reset();
    std::vector<KeySlot>().swap(keySlots_);
    keyCount_ = 0;
    indexBroken_ = false;
    ReportList::ReleaseRows();
}

// --- list hooks ---

std::u16string NetworkTable::GetProgressFormat() const {
    const Platform& platform = GetPlatform();
    return platform.text ? platform.text->LoadText(IDS_LOADING) : std::u16string();
}

bool NetworkTable::IsColumnSearchable(int) const {
    return true;
}

void NetworkTable::GetRowColors(const ReportRow& row, RowColors& colors) const {
    const auto* entry = dynamic_cast<const NetworkEntry*>(&row);
    if (markBestNetwork_ && entry != nullptr && entry->IsBest != 0) {
        colors.Text = kBestRowTextColor;
        colors.Background = kBestRowBackgroundColor;
    }
}

// --- merge ---

std::u16string_view NetworkTable::ConvertSsid(const SsidBytes& ssid) {
    const std::size_t length = std::min<std::size_t>(ssid.Length, ssid.Bytes.size());
    const std::string_view bytes(reinterpret_cast<const char*>(ssid.Bytes.data()), length);
    std::u16string& text = ssidText_;
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Plain ASCII (most names) reads the same in every encoding.
        text.assign(bytes.begin(), bytes.end());
        return text;
    }
    // Phones and current access points send UTF-8 names; older ones send the local code page.
    // Bytes that are valid UTF-8 are almost never meant as anything else.
    if (std::optional<std::u16string> decoded = DecodeStrictUtf8(bytes)) {
        text = std::move(*decoded);
        return text;
    }
    const CodePage* codePage = GetPlatform().codePage;
    text = codePage ? codePage->AnsiToText(bytes) : std::u16string();
    return text;
}

void NetworkTable::LookUpCompany(NetworkEntry& entry) {
    if (entry.HasNoMacAddress()) {
        return;
    }
    const OuiPrefix prefix = {entry.MacAddress[0], entry.MacAddress[1], entry.MacAddress[2]};
    const std::optional<std::string_view> name = vendors_.Lookup(prefix);
    const CodePage* codePage = GetPlatform().codePage;
    if (!name || !codePage) {
        return;
    }
    // Every row of a prefix shares one text, while the vendor list names the prefix the same.
    const std::uint32_t key = (std::uint32_t{prefix[0]} << 16) | (prefix[1] << 8) | prefix[2];
    VendorName& known = vendorNames_[key];
    if (known.source != *name || known.text.Empty()) {
        known.text.Assign(codePage->AnsiToText(*name));
        known.source.assign(*name);
    }
    entry.CompanyName = known.text;
}

std::uint64_t NetworkTable::NameHash(std::u16string_view name) {
    // FNV-1a over the case-folded name.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char16_t c : name) {
        hash ^= FoldCase(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

NetworkTable::FreshGroup* NetworkTable::FindFreshGroup(std::uint64_t hash) {
    if (freshSlots_.empty()) {
        return nullptr;
    }
    const std::size_t mask = freshSlots_.size() - 1;
    for (std::size_t slot = hash & mask; freshSlots_[slot].used; slot = (slot + 1) & mask) {
        if (freshSlots_[slot].hash == hash) {
            return &freshSlots_[slot].group;
        }
    }
    return nullptr;
}

NetworkTable::FreshGroup& NetworkTable::AddFreshGroup(std::uint64_t hash) {
    if (FreshGroup* const found = FindFreshGroup(hash)) {
        return *found;
    }
    // At most half the slots in use, so that probe runs stay short.
    if (2 * (freshGroupCount_ + 1) > freshSlots_.size()) {
        std::vector<FreshSlot> old(std::max<std::size_t>(64, 2 * freshSlots_.size()));
        old.swap(freshSlots_);
        for (const FreshSlot& moved : old) {
            if (moved.used) {
                PlaceFreshSlot(moved);
            }
        }
    }
    ++freshGroupCount_;
    return PlaceFreshSlot(FreshSlot{hash, FreshGroup{}, true});
}

NetworkTable::FreshGroup& NetworkTable::PlaceFreshSlot(const FreshSlot& added) {
    const std::size_t mask = freshSlots_.size() - 1;
    std::size_t slot = added.hash & mask;
    while (freshSlots_[slot].used) {
        slot = (slot + 1) & mask;
    }
    freshSlots_[slot] = added;
    return freshSlots_[slot].group;
}

void NetworkTable::ClearFreshGroups(std::size_t expected) {
    freshGroupCount_ = 0;
    std::size_t size = 64;
    while (size < 2 * expected) {
        size *= 2;
    }
    if (freshSlots_.size() == size) {
        std::fill(freshSlots_.begin(), freshSlots_.end(), FreshSlot{});
    } else {
        std::vector<FreshSlot>().swap(freshSlots_);
        freshSlots_.resize(size);
    }
}

bool NetworkTable::AppendFresh(const NetworkEntry& entry) {
    try {
        const std::size_t index = freshEntries_.size();
        if (index >= kNoFreshEntry) {
            return false;
        }
        const std::u16string_view name = entry.Ssid.View();
        FreshGroup& group = AddFreshGroup(NameHash(name));
        if (group.first != kNoFreshEntry &&
            !EqualsNoCase(freshEntries_[group.first].Ssid.View(), name)) {
            // Two names with one hash: the groups cannot tell them apart any more.
            freshNamesCollide_ = true;
        }
        freshNext_.push_back(kNoFreshEntry);
        try {
            freshEntries_.push_back(entry);
        } catch (...) {
            freshNext_.pop_back();
            throw;
        }
        const auto added = static_cast<std::uint32_t>(index);
        if (group.first == kNoFreshEntry) {
            group.first = added;
            group.firstUnpaired = added;
        } else {
            freshNext_[group.last] = added;
            if (group.firstUnpaired == kNoFreshEntry) {
                group.firstUnpaired = added;
            }
        }
        group.last = added;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

NetworkTable::FreshMatch NetworkTable::FindFreshEntry(std::u16string_view ssid) {
    FreshMatch match;
    if (freshNamesCollide_) {
        // The walk over every entry in order.
        for (NetworkEntry& fresh : freshEntries_) {
            if (!EqualsNoCase(fresh.Ssid.View(), ssid)) {
                continue;
            }
            if (fresh.Paired == 0) {
                match.unpaired = &fresh;
                return match;
            }
            match.lastPaired = &fresh;
        }
        return match;
    }
    FreshGroup* const found = FindFreshGroup(NameHash(ssid));
    if (found == nullptr || found->first == kNoFreshEntry) {
        return match;  // (a group whose first entry could not be stored is empty)
    }
    // Entries only ever become paired, and the ones appended during the walk are paired from
    // the start: the first unpaired entry is never before the one found last time.
    FreshGroup& group = *found;
    while (group.firstUnpaired != kNoFreshEntry && freshEntries_[group.firstUnpaired].Paired != 0) {
        group.firstUnpaired = freshNext_[group.firstUnpaired];
    }
    if (group.firstUnpaired != kNoFreshEntry) {
        match.unpaired = &freshEntries_[group.firstUnpaired];
    } else {
        match.lastPaired = &freshEntries_[group.last];
    }
    return match;
}

void NetworkTable::AddAvailableNetworks(std::span<const AvailableNetworkRecord> records) {
    for (const AvailableNetworkRecord& record : records) {
        if (record.HasProfileName) {
            continue;
        }
        NetworkEntry entry;
        entry.Paired = 0;
        entry.Ssid.Assign(ConvertSsid(record.Ssid));
        entry.Connectable = record.NetworkConnectable;
        entry.SecurityEnabled = record.SecurityEnabled;
        entry.AuthAlgorithm = record.DefaultAuthAlgorithm;
        entry.CipherAlgorithm = record.DefaultCipherAlgorithm;
        entry.PhyTypeCount = record.NumberOfPhyTypes;
        entry.PhyTypes = record.PhyTypes;
        entry.LastSignal = static_cast<std::uint16_t>(record.SignalQuality);
        AppendFresh(entry);
    }
}

void NetworkTable::PrefetchFreshGroup(const SsidBytes& ssid) const {
    if (freshSlots_.empty()) {
        return;
    }
    // The hash of the name as ConvertSsid reads plain ASCII; for other names the hint is only
    // wasted.
    std::uint64_t hash = 14695981039346656037ull;
    const std::size_t length = std::min<std::size_t>(ssid.Length, ssid.Bytes.size());
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= FoldCase(static_cast<char16_t>(ssid.Bytes[i]));
        hash *= 1099511628211ull;
    }
    __builtin_prefetch(&freshSlots_[hash & (freshSlots_.size() - 1)]);
}

void NetworkTable::AddBssEntries(std::span<const BssRecord> records) {
    // The name groups of the records a little ahead are fetched while the current one is read.
    constexpr std::size_t kGroupsAhead = 8;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const BssRecord& record = records[i];
        if (i + kGroupsAhead < records.size()) {
            PrefetchFreshGroup(records[i + kGroupsAhead].Ssid);
        }
        const std::u16string_view converted = ConvertSsid(record.Ssid);
        const std::u16string_view ssid = AsStoredSsid(converted);

        // The first unpaired entry of the same network is this access point's; when all are
        // paired, the last of them is the template of a new entry.
        const FreshMatch match = FindFreshEntry(ssid);
        NetworkEntry* taken = match.unpaired;
        const NetworkEntry* model = match.lastPaired;

        NetworkEntry created;
        NetworkEntry* entry = taken;
        if (taken != nullptr) {
            taken->Paired = 1;
        } else {
            if (model != nullptr) {
                created = *model;
                // The vendor belongs to the template's own address, not to this one.
                created.CompanyName.Clear();
            } else {
                created.Paired = 1;
            }
            created.Ssid.Assign(converted);
            entry = &created;
        }

        std::copy(record.Bssid.begin(), record.Bssid.end(), entry->MacAddress.begin());
        LookUpCompany(*entry);
        entry->Rssi = record.Rssi;
        entry->Frequency = record.CenterFrequency;
        entry->LastSignal = static_cast<std::uint16_t>(record.LinkQuality);
        entry->MaxSpeed = HighestBssRate(record);

        if (taken == nullptr) {
            created.PhyTypes[0] = record.PhyType;
            AppendFresh(created);
        }
    }
}

void NetworkTable::AddWzcRecords(std::span<const std::uint8_t> block, bool hasAvailableList) {
    for (const WzcBssidRecord& record : ReadWzcBssidList(block)) {
        const std::u16string_view converted = ConvertSsid(record.Ssid);
        const std::u16string_view ssid = AsStoredSsid(converted);

        NetworkEntry created;
        NetworkEntry* entry = FindFreshEntry(ssid).unpaired;
        const bool isNew = entry == nullptr;
        if (isNew) {
            entry = &created;
            created.Ssid.Assign(converted);
        }
        entry->Paired = 1;

        entry->MacAddress = record.MacAddress;
        LookUpCompany(*entry);
        entry->Frequency = record.Frequency;
        entry->Rssi = record.Rssi;
        entry->MaxSpeed = HighestWzcRate(record);
        if (!hasAvailableList) {
            entry->SecurityEnabled = record.Privacy == 1 ? 0 : 1;
            entry->Connectable = 1;
            entry->LastSignal = QualityFromRssi(record.Rssi);
            entry->AuthAlgorithm = record.AuthenticationMode;
        }

        if (isNew) {
            AppendFresh(created);
        }
    }
}

void NetworkTable::FoldFreshEntries() {
    const Clock* clock = GetPlatform().clock;
    const std::size_t count = freshEntries_.size();
    // The keys' hashes first: the slots and rows of the entries a little ahead are then fetched
    // while the current one is folded, so that a large table's scattered rows do not stall the
    // merge one after the other.
    std::vector<std::uint64_t>& hashes = freshHashes_;
    ClearForReuse(hashes, count);
    try {
        hashes.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            hashes[i] = KeyHash(freshEntries_[i]);
        }
    } catch (const std::bad_alloc&) {
        std::vector<std::uint64_t>().swap(hashes);
    }
    constexpr std::size_t kSlotsAhead = 16;
    constexpr std::size_t kRowsAhead = 8;
    for (std::size_t i = 0; i < count; ++i) {
        const NetworkEntry& fresh = freshEntries_[i];
        std::uint64_t hash = 0;
        if (hashes.empty()) {
            hash = KeyHash(fresh);
        } else {
            hash = hashes[i];
            if (i + kSlotsAhead < count) {
                PrefetchKeySlot(hashes[i + kSlotsAhead]);
            }
            if (i + kRowsAhead < count) {
                PrefetchRow(hashes[i + kRowsAhead]);
            }
        }
        const std::optional<std::size_t> found = FindRowByHash(fresh, hash);
        NetworkEntry added;
        NetworkEntry& row = found ? EntryAt(*found) : added;
        if (found) {
            row.LastSignal = fresh.LastSignal;
            row.SecurityEnabled = fresh.SecurityEnabled;
            row.AuthAlgorithm = fresh.AuthAlgorithm;
            row.CipherAlgorithm = fresh.CipherAlgorithm;
            row.Rssi = fresh.Rssi;
            row.Frequency = fresh.Frequency;
        } else {
            added = fresh;
        }
        row.SignalSum += row.LastSignal;
        row.DetectionCount += 1;
        row.AverageSignal = AverageOf(row.SignalSum, row.DetectionCount);
        const FileTime now = clock ? clock->NowUtc() : 0;
        row.LastDetection = now;
        if (found) {
            NoteRowChanged(*found);
            // The channel and average while the row is at hand (MarkChannelsAndBest need not
            // visit it again); a row added gets them as it is stored.
            const std::uint16_t average = MarkChannel(*found);
            if (*found < openAverages_.size()) {
                openAverages_[*found] = average;
            }
        } else {
            added.FirstDetection = now;
            if (AddRow(added)) {
                ++newEntryCount_;
            }
        }
    }
}

std::uint16_t NetworkTable::MarkChannel(std::size_t index) {
    NetworkEntry& row = EntryAt(index);
    if (row.IsBest != 0 && bestRow_ != index) {
        row.IsBest = 0;  // a mark stored with the row; the best row is marked at the end
        NoteRowChanged(index);
    }
    if (row.IsFree()) {
        return 0;
    }
    const std::int32_t channel = ChannelFromFrequency(row.Frequency);
    if (row.ChannelNumber != channel) {
        row.ChannelNumber = channel;
        NoteRowChanged(index);
    }
    return row.SecurityEnabled == 0 ? row.AverageSignal : 0;
}

bool NetworkTable::MarkChangedRows(std::size_t changedBefore) {
    const std::size_t count = RowCount();
    if (ChangesOverflowed() || openAverages_.size() > count) {
        return false;
    }
    std::vector<std::uint32_t>& visit = visitRows_;
    ClearForReuse(visit, changedBefore);
    try {
        const std::span<const std::uint32_t> changed =
            ChangedRows().first(std::min(changedBefore, ChangedRows().size()));
        visit.reserve(changed.size() + (count - openAverages_.size()));
        visit.assign(changed.begin(), changed.end());
        for (std::size_t index = openAverages_.size(); index < count; ++index) {
            visit.push_back(static_cast<std::uint32_t>(index));
        }
        openAverages_.resize(count, 0);
        for (const std::uint32_t index : visit) {
            if (index < count) {
                openAverages_[index] = MarkChannel(index);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void NetworkTable::MarkChannelsAndBest(std::size_t changedBefore) {
    const std::size_t count = RowCount();
    // Only the rows the merge folded or stored (marked as it went), the rows changed since the
    // changes were last cleared and the rows appended since can have a new channel or average.
    // Every row is visited when the record overflowed or the averages could not be kept, and
    // when the row found best no longer has its average (a row freed or changed unnoted).
    std::optional<std::size_t> best;
    bool found = false;
    if (MarkChangedRows(changedBefore)) {
        const auto highest = std::max_element(openAverages_.begin(), openAverages_.end());
        if (highest == openAverages_.end() || *highest == 0) {
            found = true;
        } else {
            const auto index = static_cast<std::size_t>(highest - openAverages_.begin());
            const NetworkEntry& row = EntryAt(index);
            if (!row.IsFree() && row.SecurityEnabled == 0 && row.AverageSignal == *highest) {
                best = index;
                found = true;
            }
        }
    }
    if (!found) {
        std::vector<std::uint16_t>().swap(openAverages_);
        try {
            openAverages_.resize(count, 0);
        } catch (const std::bad_alloc&) {
            std::vector<std::uint16_t>().swap(openAverages_);  // the walk decides alone
        }
        std::uint16_t bestAverage = 0;
        for (std::size_t index = 0; index < count; ++index) {
            const std::uint16_t average = MarkChannel(index);
            if (!openAverages_.empty()) {
                openAverages_[index] = average;
            }
            if (average > bestAverage) {
                best = index;
                bestAverage = average;
            }
        }
    }

    if (bestRow_ != best) {
        if (bestRow_ && *bestRow_ < count) {
            EntryAt(*bestRow_).IsBest = 0;
            NoteRowChanged(*bestRow_);
        }
        if (best) {
            EntryAt(*best).IsBest = 1;
            NoteRowChanged(*best);
        }
        bestRow_ = best;
    }
}

void NetworkTable::MergeSnapshot() {
    newEntryCount_ = 0;
    // Room for an entry per record of the WLAN lists; the WZC block's records add theirs.
    const std::size_t records = (lists_.AvailableList ? lists_.AvailableList->size() : 0) +
                                (lists_.BssList ? lists_.BssList->size() : 0);
    ClearForReuse(freshEntries_, records);
    ClearForReuse(freshNext_, records);
    freshNamesCollide_ = false;
    try {
        // The index grows once for every row the merge may add, not step by step.
        if (!indexBroken_) {
            ReserveKeySlots(keyCount_ + records);
        }
        ClearFreshGroups(records);
        freshEntries_.reserve(records);
        freshNext_.reserve(records);
    } catch (const std::exception&) {
        // The entries then grow as they come.
    }

    if (lists_.AvailableList) {
        AddAvailableNetworks(*lists_.AvailableList);
    }
    if (lists_.BssList) {
        AddBssEntries(*lists_.BssList);
    }
    if (lists_.WzcList) {
        AddWzcRecords(*lists_.WzcList, lists_.AvailableList.has_value());
    }
    // What was noted before the merge; the merge marks its own rows as it folds them.
    const std::size_t changedBefore = ChangedRows().size();
    FoldFreshEntries();
    MarkChannelsAndBest(changedBefore);

    // The lists belong to the scan; they are not read again.
    lists_ = SnapshotLists{};
    freshNext_.clear();
}

}  // namespace zembrin
