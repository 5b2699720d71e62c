// Row storage of the report list: growth, free-slot reuse, finding rows by key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report_list.h"
#include "scan/network_table.h"
#include "tests/core/fake_platform.h"

namespace zembrin {
namespace {

using test::FakePlatform;

// A minimal row class whose key is its number, and which counts its releases.
class NumberRow final : public ReportRow {
  public:
    NumberRow() = default;
    explicit NumberRow(int number) : Number(number) {}
    NumberRow(const NumberRow&) = default;
    NumberRow& operator=(const NumberRow&) = default;

    bool SameKey(const ReportRow& other) const override {
        const auto* that = dynamic_cast<const NumberRow*>(&other);
        return that != nullptr && that->Number == Number;
    }
    void ReleaseRow() override {
        if (Releases != nullptr) {
            ++*Releases;
        }
    }

    int Number = 0;
    int* Releases = nullptr;
};

class NumberList final : public ReportList {
  public:
    explicit NumberList(const Platform& platform)
        : ReportList(platform, std::make_unique<RowArray<NumberRow>>()) {}
    int added = 0;

    void OnRowAdded() override { ++added; }
};

NetworkEntry Entry(std::u16string_view ssid, std::uint8_t last) {
    NetworkEntry entry;
    entry.Ssid.Assign(ssid);
    entry.MacAddress = {0x00, 0x11, 0x22, 0x33, 0x44, last};
    return entry;
}

TEST(ReportRowsTest, GrowthByStepKeepsIndexes) {
    FakePlatform platform;
    NetworkTable table(platform.Get());
    EXPECT_EQ(table.GrowthStep(), 64u);
    EXPECT_EQ(table.GetRowSize(), sizeof(NetworkEntry));
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(table.AddRow(Entry(u"net", static_cast<std::uint8_t>(i))), std::size_t(i));
    }
    EXPECT_EQ(table.RowCapacity(), 64u);
    ASSERT_EQ(table.AddRow(Entry(u"net", 64)), 64u);
    EXPECT_EQ(table.RowCapacity(), 128u);
    EXPECT_EQ(table.RowCount(), 65u);
    for (std::size_t i = 0; i < 65; ++i) {
        EXPECT_EQ(table.EntryAt(i).MacAddress[5], i);
        EXPECT_EQ(table.EntryAt(i).ImageIndex, -1);
        EXPECT_EQ(table.FindRow(Entry(u"NET", static_cast<std::uint8_t>(i))), i);
    }

    NumberList list(platform.Get());
    EXPECT_EQ(list.GrowthStep(), 32u);
    for (int i = 0; i < 33; ++i) {
        list.AddRow(NumberRow(i));
    }
    EXPECT_EQ(list.RowCapacity(), 64u);
    EXPECT_EQ(list.added, 33);
}

TEST(ReportRowsTest, FreeSlotReuseKeepsImageIndexAndCount) {
    FakePlatform platform;
    NumberList list(platform.Get());
    for (int i = 0; i < 6; ++i) {
        list.AddRow(NumberRow(i));
        list.RowByIndex(i).ImageIndex = 10 + i;
    }
    list.FreeRow(3);
    list.FreeRow(5);

    NumberRow record(42);
    record.ImageIndex = 99;
    EXPECT_EQ(list.AddRow(record), 3u);
    EXPECT_EQ(list.RowCount(), 6u);
    EXPECT_EQ(list.added, 6);  // reuse is not an addition
    const auto& reused = static_cast<const NumberRow&>(list.RowByIndex(3));
    EXPECT_EQ(reused.Number, 42);
    EXPECT_EQ(reused.ImageIndex, 13);
    EXPECT_FALSE(reused.IsFree());  // the state bits are the record's

    EXPECT_EQ(list.AddRow(NumberRow(43)), 5u);
    list.SetReuseFreeSlots(false);
    list.FreeRow(1);
    EXPECT_EQ(list.AddRow(NumberRow(44)), 6u);
    EXPECT_EQ(list.RowByIndex(6).ImageIndex, -1);
}

// Growth steps that do not divide the storage blocks, many times over: every row keeps its index
// and value, and the capacity follows the steps.
TEST(ReportRowsTest, StepsOfAnySizeKeepEveryRow) {
    FakePlatform platform;
    for (const std::size_t step : {1u, 3u, 64u, 100u, 1000u}) {
        NumberList list(platform.Get());
        list.SetGrowthStep(step);
        for (int i = 0; i < 700; ++i) {
            ASSERT_EQ(list.AddRow(NumberRow(i)), std::size_t(i));
            ASSERT_EQ(list.RowCapacity(), (static_cast<std::size_t>(i) / step + 1) * step);
        }
        for (std::size_t i = 0; i < 700; ++i) {
            EXPECT_EQ(static_cast<const NumberRow&>(list.RowByIndex(i)).Number, int(i))
                << "step " << step;
        }
    }
}

// Free slots made before and after earlier reuses are all found, lowest first, however the
// frees and additions interleave; with none left the rows are appended.
TEST(ReportRowsTest, EveryFreeSlotIsReusedLowestFirst) {
    FakePlatform platform;
    NumberList list(platform.Get());
    for (int i = 0; i < 8; ++i) {
        list.AddRow(NumberRow(i));
    }
    struct Step {
        std::vector<std::size_t> frees;
        std::vector<std::size_t> stored;  // where the next additions go
    };
    const std::vector<Step> steps = {
        {{5}, {5, 8}}, {{6, 2}, {2, 6, 9}}, {{1}, {1}}, {{7, 0, 3}, {0, 3, 7, 10}}, {{}, {11}},
    };
    for (const Step& step : steps) {
        for (const std::size_t index : step.frees) {
            list.FreeRow(index);
        }
        for (const std::size_t expected : step.stored) {
            EXPECT_EQ(list.AddRow(NumberRow(100)), expected);
        }
    }
    // A record that is itself a free slot leaves its slot free for the next addition.
    list.FreeRow(4);
    NumberRow freeRecord(7);
    freeRecord.RowState = kRowFree;
    EXPECT_EQ(list.AddRow(freeRecord), 4u);
    EXPECT_EQ(list.AddRow(NumberRow(8)), 4u);
}

// The changed rows: every stored row and every noted row, until cleared; past the record's room
// it stands for "any row".
TEST(ReportRowsTest, ChangedRowsAreNotedUntilClearedOrTooMany) {
    FakePlatform platform;
    NumberList list(platform.Get());
    for (int i = 0; i < 3; ++i) {
        list.AddRow(NumberRow(i));
    }
    list.NoteRowChanged(1);
    EXPECT_EQ(std::vector<std::uint32_t>(list.ChangedRows().begin(), list.ChangedRows().end()),
              (std::vector<std::uint32_t>{0, 1, 2, 1}));
    EXPECT_FALSE(list.ChangesOverflowed());
    list.ClearChangedRows();
    EXPECT_TRUE(list.ChangedRows().empty());
    list.FreeRow(2);
    list.AddRow(NumberRow(9));
    EXPECT_EQ(std::vector<std::uint32_t>(list.ChangedRows().begin(), list.ChangedRows().end()),
              (std::vector<std::uint32_t>{2, 2}));

    for (std::size_t i = 0; i < kMinChangedRowCount; ++i) {
        list.NoteRowChanged(0);
    }
    EXPECT_TRUE(list.ChangesOverflowed());
    EXPECT_TRUE(list.ChangedRows().empty());
    list.ClearChangedRows();
    EXPECT_FALSE(list.ChangesOverflowed());
    list.ReleaseRows();
    EXPECT_TRUE(list.ChangesOverflowed());  // every row went
}

TEST(ReportRowsTest, FindRowNeverAnswersAFreeSlot) {
    FakePlatform platform;
    NumberList list(platform.Get());
    for (int number : {7, 8, 7}) {
        list.AddRow(NumberRow(number));
    }
    EXPECT_EQ(list.FindRow(NumberRow(7)), 0u);
    list.FreeRow(0);
    EXPECT_EQ(list.FindRow(NumberRow(7)), 2u);
    list.FreeRow(2);
    EXPECT_EQ(list.FindRow(NumberRow(7)), std::nullopt);
    EXPECT_EQ(list.FindRow(NumberRow(9)), std::nullopt);
}

// The network table answers FindRow from its key index; it must agree with the plain scan in
// storage order whatever free slots and reuse did.
TEST(ReportRowsTest, NetworkTableFindRowMatchesTheScan) {
    FakePlatform platform;
    NetworkTable table(platform.Get());
    const std::u16string names[] = {u"Home", u"HOME", u"home", u"Cafe", u""};
    for (std::uint8_t round = 0; round < 3; ++round) {
        for (const std::u16string& name : names) {
            table.AddRow(Entry(name, round));
        }
    }
    const auto check = [&table, &names](const char* when) {
        SCOPED_TRACE(when);
        for (const std::u16string& name : names) {
            for (std::uint8_t last = 0; last < 4; ++last) {
                const NetworkEntry probe = Entry(name, last);
                EXPECT_EQ(table.FindRow(probe), table.ReportList::FindRow(probe));
            }
        }
    };
    check("all live");
    EXPECT_EQ(table.FindRow(Entry(u"hOmE", 1)), 5u);

    table.FreeRow(5);  // first "Home" of round 1
    table.FreeRow(0);
    check("two free");
    EXPECT_EQ(table.FindRow(Entry(u"home", 1)), 6u);

    // Reusing slot 0 for another key, then slot 5 for an earlier key again.
    EXPECT_EQ(table.AddRow(Entry(u"Cafe", 3)), 0u);
    check("slot 0 reused");
    EXPECT_EQ(table.FindRow(Entry(u"cafe", 3)), 0u);
    EXPECT_EQ(table.AddRow(Entry(u"HoMe", 1)), 5u);
    check("slot 5 reused");
    EXPECT_EQ(table.FindRow(Entry(u"home", 1)), 5u);

    table.ReleaseRows();
    EXPECT_EQ(table.RowCount(), 0u);
    EXPECT_EQ(table.FindRow(Entry(u"home", 1)), std::nullopt);
}

TEST(ReportRowsTest, AddRowRefusesAnotherRowType) {
    FakePlatform platform;
    NetworkTable table(platform.Get());
    EXPECT_EQ(table.AddRow(NumberRow(1)), std::nullopt);
    EXPECT_EQ(table.RowCount(), 0u);
}

TEST(ReportRowsTest, ReleaseRowsReleasesEveryRow) {
    FakePlatform platform;
    int releases = 0;
    {
        NumberList list(platform.Get());
        NumberRow row(1);
        row.Releases = &releases;
        list.AddRow(row);
        list.AddRow(row);
        list.ReleaseRows();
        EXPECT_EQ(releases, 2);
        EXPECT_EQ(list.RowCount(), 0u);
        EXPECT_EQ(list.RowCapacity(), 0u);
        list.AddRow(row);
    }
    EXPECT_EQ(releases, 3);  // the list releases its rows when it goes
}

TEST(ReportRowsTest, ListHooks) {
    FakePlatform platform;
    NetworkTable table(platform.Get());
    NumberList list(platform.Get());
    EXPECT_EQ(table.GetTitle(), u"无线网络列表");
    EXPECT_EQ(list.GetTitle(), u"");
    EXPECT_EQ(table.GetProgressFormat(), u"载入中... %d");
    EXPECT_EQ(list.GetProgressFormat(), u"");
    EXPECT_TRUE(table.IsColumnSearchable(16));
    EXPECT_TRUE(list.IsColumnSearchable(0));
    EXPECT_FALSE(list.IsColumnSearchable(1));
}

}  // namespace
}  // namespace zembrin
