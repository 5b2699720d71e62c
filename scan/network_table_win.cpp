#include "scan/network_table_win.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>

#include "support/file_win.h"
#include "support/system_win.h"

namespace zembrin {

namespace {

constexpr std::size_t kMaxPathCount = 260;
constexpr std::u16string_view kVendorListName = u"\\oui.txt";
// The list is held in memory whole; a file beyond this is not a vendor list.
constexpr LONGLONG kMaxVendorListLength = 0x7FFFFFF0;

SsidBytes CopySsid(const DOT11_SSID& ssid) {
    SsidBytes bytes;
    bytes.Length = ssid.uSSIDLength;
    std::copy(std::begin(ssid.ucSSID), std::end(ssid.ucSSID), bytes.Bytes.begin());
    return bytes;
}

// The lists end in a one-element array that really holds dwNumberOfItems elements.
template <typename Element, typename List>
const Element* Items(const List* list, std::size_t offset) {
    return reinterpret_cast<const Element*>(reinterpret_cast<const std::byte*>(list) + offset);
}

AvailableNetworkRecord CopyAvailable(const WLAN_AVAILABLE_NETWORK& network) {
    AvailableNetworkRecord record;
    record.HasProfileName = network.strProfileName[0] != L'\0';
    record.Ssid = CopySsid(network.dot11Ssid);
    record.NetworkConnectable = network.bNetworkConnectable;
    record.NumberOfPhyTypes = network.uNumberOfPhyTypes;
    for (std::size_t i = 0; i < record.PhyTypes.size(); ++i) {
        record.PhyTypes[i] = static_cast<std::uint32_t>(network.dot11PhyTypes[i]);
    }
    record.SignalQuality = network.wlanSignalQuality;
    record.SecurityEnabled = network.bSecurityEnabled;
    record.DefaultAuthAlgorithm = static_cast<std::uint32_t>(network.dot11DefaultAuthAlgorithm);
    record.DefaultCipherAlgorithm = static_cast<std::uint32_t>(network.dot11DefaultCipherAlgorithm);
    return record;
}

BssRecord CopyBss(const WLAN_BSS_ENTRY& entry) {
    BssRecord record;
    record.Ssid = CopySsid(entry.dot11Ssid);
    std::copy(std::begin(entry.dot11Bssid), std::end(entry.dot11Bssid), record.Bssid.begin());
    record.PhyType = static_cast<std::uint32_t>(entry.dot11BssPhyType);
    record.Rssi = entry.lRssi;
    record.LinkQuality = entry.uLinkQuality;
    record.CenterFrequency = entry.ulChCenterFrequency;
    // The system gives the rate set's length in bytes; the entries behind it are not cleared.
    record.RateSetLength = entry.wlanRateSet.uRateSetLength / sizeof(USHORT);
    std::copy(std::begin(entry.wlanRateSet.usRateSet), std::end(entry.wlanRateSet.usRateSet),
              record.RateSet.begin());
    return record;
}

}  // namespace

SnapshotRecords CopySnapshotRecords(const ScanSnapshot& snapshot) {
    SnapshotRecords records;
    if (const WLAN_AVAILABLE_NETWORK_LIST* list = snapshot.AvailableList) {
        records.HasAvailableList = true;
        const auto* networks =
            Items<WLAN_AVAILABLE_NETWORK>(list, offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network));
        records.Available.reserve(list->dwNumberOfItems);
        for (DWORD i = 0; i < list->dwNumberOfItems; ++i) {
            records.Available.push_back(CopyAvailable(networks[i]));
        }
    }
    if (const WLAN_BSS_LIST* list = snapshot.BssList) {
        records.HasBssList = true;
        const auto* entries = Items<WLAN_BSS_ENTRY>(list, offsetof(WLAN_BSS_LIST, wlanBssEntries));
        records.Bss.reserve(list->dwNumberOfItems);
        for (DWORD i = 0; i < list->dwNumberOfItems; ++i) {
            records.Bss.push_back(CopyBss(entries[i]));
        }
    }
    return records;
}

bool MergeScanSnapshot(NetworkTable& table, const ScanSnapshot& snapshot) {
    try {
        const SnapshotRecords records = CopySnapshotRecords(snapshot);
        SnapshotLists lists;
        if (records.HasAvailableList) {
            lists.AvailableList = std::span<const AvailableNetworkRecord>(records.Available);
        }
        if (records.HasBssList) {
            lists.BssList = std::span<const BssRecord>(records.Bss);
        }
        if (snapshot.WzcList != nullptr) {
            lists.WzcList = std::span<const std::uint8_t>(snapshot.WzcList, snapshot.WzcListLength);
        }
        table.SetSnapshotLists(lists);
        table.MergeSnapshot();
    } catch (const std::bad_alloc&) {
        table.SetSnapshotLists({});
        return false;
    }
    return true;
}

std::u16string VendorListPath() {
    std::u16string path = GetExeFolder();
    if (path.empty() || path.size() + kVendorListName.size() >= kMaxPathCount) {
        return {};
    }
    path.append(kVendorListName);
    return path;
}

bool LoadVendorListFile(OuiDatabase& database, const std::u16string& path) {
    if (path.empty()) {
        return false;
    }
    const FileHandle file = OpenForRead(path);
    if (!file) {
        return false;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 ||
        size.QuadPart > kMaxVendorListLength) {
        return false;
    }
    try {
        std::string content(static_cast<std::size_t>(size.QuadPart), '\0');
        std::size_t filled = 0;
        while (filled < content.size()) {
            DWORD got = 0;
            if (!ReadBytes(file.Get(), content.data() + filled,
                           static_cast<DWORD>(content.size() - filled), &got) ||
                got == 0) {
                return false;
            }
            filled += got;
        }
        return database.Load(std::move(content));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool LoadVendorList(OuiDatabase& database) {
    return LoadVendorListFile(database, VendorListPath());
}

}  // namespace zembrin
