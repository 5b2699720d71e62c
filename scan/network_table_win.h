// Hands a scan snapshot's lists, as the wireless services deliver them, to the network table,
// and loads the vendor list from the file beside the executable.
#pragma once

#include <string>
#include <vector>

#include "scan/network_table.h"
#include "scan/scan_snapshot_win.h"
#include "scan/snapshot_records.h"

namespace zembrin {

// The fields the merge reads, copied out of a snapshot's WLAN lists (a null list stays absent).
struct SnapshotRecords {
    bool HasAvailableList = false;
    std::vector<AvailableNetworkRecord> Available;
    bool HasBssList = false;
    std::vector<BssRecord> Bss;
};
// May throw std::bad_alloc.
SnapshotRecords CopySnapshotRecords(const ScanSnapshot& snapshot);

// Merges one interface's snapshot into the table (SetSnapshotLists and MergeSnapshot); the
// table's NewEntryCount() then tells how many rows were added. The snapshot's lists are read only
// during the call; a WZC block only within its WzcListLength bytes. False when there was no
// memory for the merge (the rows then hold whatever part of it was done).
bool MergeScanSnapshot(NetworkTable& table, const ScanSnapshot& snapshot);

// The vendor list's path: the executable's folder followed by "\oui.txt"; empty when the folder
// is so long that the path would reach 260 characters.
std::u16string VendorListPath();

// Reads the file at `path` (opened for reading while others may read and write it) into the
// database. A file that is missing, empty or unreadable leaves the database as it was and
// answers false.
bool LoadVendorListFile(OuiDatabase& database, const std::u16string& path);

// LoadVendorListFile of VendorListPath().
bool LoadVendorList(OuiDatabase& database);

}  // namespace zembrin
