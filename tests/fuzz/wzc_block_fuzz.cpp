// Walks arbitrary bytes as a WZC BSSID list block and merges them into a table: the walk must
// read nothing outside the block, whatever its count and record lengths say.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scan/network_table.h"
#include "tests/core/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> block(data, size);
    const std::vector<zembrin::WzcBssidRecord> records = zembrin::ReadWzcBssidList(block);
    if (records.size() * zembrin::kWzcMinRecordLength + zembrin::kWzcBlockHeaderLength >
        std::max<std::size_t>(size, zembrin::kWzcBlockHeaderLength)) {
        __builtin_trap();  // more records than the block can hold
    }

    static const zembrin::test::FakePlatform platform;
    zembrin::NetworkTable table(platform.Get());
    table.Vendors().Load("00-1A-2B   (hex)\t\tExample Corp\n");
    for (bool withNetworkList : {false, true}) {
        zembrin::SnapshotLists lists;
        if (withNetworkList) {
            lists.AvailableList = std::span<const zembrin::AvailableNetworkRecord>();
        }
        lists.WzcList = block;
        table.SetSnapshotLists(lists);
        table.MergeSnapshot();
    }
    std::u16string buffer;
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        for (int column = 0; column < zembrin::kNetworkColumnCount; ++column) {
            table.GetColumnText(row, column, buffer);
        }
    }
    return 0;
}
