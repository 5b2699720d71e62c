// The vendor list: record lines of the registry listing, line ends, lookups.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "scan/oui_database.h"

namespace zembrin {
namespace {

std::optional<std::string> Find(const OuiDatabase& database, OuiPrefix prefix) {
    const std::optional<std::string_view> name = database.Lookup(prefix);
    return name ? std::optional<std::string>(*name) : std::nullopt;
}

TEST(VendorListTest, LineRules) {
    const std::string longName(255, 'n');
    const std::string almostLong(254, 'm');
    struct Case {
        const char* name;
        std::string content;
        OuiPrefix prefix;
        std::optional<std::string> company;
    };
    const Case cases[] = {
        {"record line", "00-1A-2B   (hex)\t\tExample Corp", {0x00, 0x1A, 0x2B}, "Example Corp"},
        {"lower-case digits", "0a-bc-de   (hex)\t\tLower", {0x0A, 0xBC, 0xDE}, "Lower"},
        {"blanks and tabs before the name",
         "00-1A-2B   (hex) \t \tSpaced  ",
         {0x00, 0x1A, 0x2B},
         "Spaced  "},
        {"base 16 line is no record",
         "00-1A-2B   (base 16)\t\tExample Corp",
         {0x00, 0x1A, 0x2B},
         std::nullopt},
        {"compact prefix is no record",
         "001A2B     (base 16)\t\tExample Corp",
         {0x00, 0x1A, 0x2B},
         std::nullopt},
        {"name missing", "00-1A-2B   (hex)", {0x00, 0x1A, 0x2B}, ""},
        {"line ends at the marker", "00-1A-2B   (h", {0x00, 0x1A, 0x2B}, ""},
        {"too short for a marker", "00-1A-2B   (", {0x00, 0x1A, 0x2B}, std::nullopt},
        {"name of 254", "00-1A-2B   (hex)\t\t" + almostLong, {0x00, 0x1A, 0x2B}, almostLong},
        {"name of 255", "00-1A-2B   (hex)\t\t" + longName, {0x00, 0x1A, 0x2B}, std::nullopt},
        {"other prefix", "00-1A-2B   (hex)\t\tExample Corp", {0x00, 0x1A, 0x2C}, std::nullopt},
        {"indented lines are ignored",
         "\t\t\t\t00-1A-2B   (hex)\t\tAddress\n00-1A-2B   (hex)\t\tReal",
         {0x00, 0x1A, 0x2B},
         "Real"},
        {"reading stops at a zero byte",
         std::string("00-00-01   (hex)\t\tBefore\n\0", 26) + "00-00-02   (hex)\t\tAfter",
         {0x00, 0x00, 0x02},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OuiDatabase database;
        ASSERT_TRUE(database.Load(c.content));
        EXPECT_EQ(Find(database, c.prefix), c.company);
    }
}

TEST(VendorListTest, LineEndsAndOrder) {
    const std::string content =
        "OUI/MA-L\t\tOrganization\r\n"
        "\r\n"
        "00-00-01   (hex)\t\tCrLf Inc\r\n"
        "000001     (base 16)\t\tCrLf Inc\r\n"
        "\t\t\t\tSomewhere\r\n"
        "00-00-02   (hex)\t\tLf Inc\n"
        "00-00-03   (hex)\t\tCr Inc\r"
        "00-00-01   (hex)\t\tSecond of its prefix\n\r"
        "00-00-04   (hex)\t\tLast Line";
    OuiDatabase database;
    ASSERT_TRUE(database.Load(content));
    EXPECT_EQ(database.Records().size(), 5u);
    EXPECT_EQ(Find(database, {0, 0, 1}), "CrLf Inc");  // the first of two equal prefixes wins
    EXPECT_EQ(Find(database, {0, 0, 2}), "Lf Inc");
    EXPECT_EQ(Find(database, {0, 0, 3}), "Cr Inc");
    EXPECT_EQ(Find(database, {0, 0, 4}), "Last Line");
    EXPECT_EQ(Find(database, {0, 0, 5}), std::nullopt);
    // Each record knows where its line starts.
    EXPECT_EQ(content.substr(database.Records()[1].LineOffset, 8), "00-00-02");
}

TEST(VendorListTest, LoadingReplacesAndEmptyContentKeeps) {
    OuiDatabase database;
    EXPECT_FALSE(database.IsLoaded());
    EXPECT_EQ(Find(database, {0, 0, 1}), std::nullopt);
    ASSERT_TRUE(database.Load("00-00-01   (hex)\t\tFirst"));
    EXPECT_FALSE(database.Load(""));  // an empty file keeps what was loaded
    EXPECT_EQ(Find(database, {0, 0, 1}), "First");
    ASSERT_TRUE(database.Load("00-00-02   (hex)\t\tSecond"));
    EXPECT_EQ(Find(database, {0, 0, 1}), std::nullopt);
    EXPECT_EQ(Find(database, {0, 0, 2}), "Second");
    database.Clear();
    EXPECT_EQ(Find(database, {0, 0, 2}), std::nullopt);
}

// The registry's own listing as Debian ships it.
TEST(VendorListTest, RegistryListing) {
#ifdef _WIN32
    const char* path = "Z:/usr/share/ieee-data/oui.txt";
#else
    const char* path = "/usr/share/ieee-data/oui.txt";
#endif
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        GTEST_SKIP() << "no registry listing at " << path;
    }
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    OuiDatabase database;
    ASSERT_TRUE(database.Load(content));
    EXPECT_GT(database.Records().size(), 30000u);

    EXPECT_EQ(Find(database, {0x00, 0x00, 0x0C}), "Cisco Systems, Inc");
    EXPECT_EQ(Find(database, {0x00, 0x50, 0xF2}), "MICROSOFT CORP.");
    EXPECT_EQ(Find(database, {0x08, 0x00, 0x20}), "Oracle Corporation");
    EXPECT_EQ(Find(database, {0x00, 0x0C, 0x29}), "VMware, Inc.");

    // Prefixes listed twice answer their first line.
    EXPECT_EQ(Find(database, {0x08, 0x00, 0x30}), "NETWORK RESEARCH CORPORATION");
    EXPECT_EQ(Find(database, {0x00, 0x01, 0xC8}), "THOMAS CONRAD CORP.");
    // Every record's prefix is found.
    for (const OuiRecord& record : database.Records()) {
        ASSERT_TRUE(database.Lookup(record.Prefix).has_value()) << record.LineOffset;
    }
}

}  // namespace
}  // namespace zembrin
