// The export writers: every format's exact bytes for a small list with a hidden and a reordered
// column, the pieces (escaping, colours, XML names, comma-delimited quoting, tabular cut and
// pad), the network table's HTML frame, and what a failed write leads to.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/export.h"
#include "report/report_view.h"
#include "scan/network_entry.h"
#include "scan/network_table.h"
#include "tests/core/fake_platform.h"
#include "tests/core/memory_sink.h"
#include "tests/core/report_view_rows.h"

namespace zembrin {
namespace {

using test::FakePlatform;
using test::MemorySink;
using test::TextRow;

// UTF-16 little-endian bytes of a text.
std::string Utf16(std::u16string_view text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

const std::string kByteOrderMark = "\xFF\xFE";

// The list view's items: the row each carries (nothing: unreadable) and whether it is marked.
class FakeItems final : public ExportItems {
  public:
    struct Item {
        std::optional<std::size_t> row;
        bool marked = false;
    };

    explicit FakeItems(std::vector<Item> items) : items_(std::move(items)) {}

    int ItemCount() const override { return static_cast<int>(items_.size()); }
    std::optional<std::size_t> RowAt(int item) const override {
        return items_[static_cast<std::size_t>(item)].row;
    }
    bool IsItemMarked(int item) const override {
        return items_[static_cast<std::size_t>(item)].marked;
    }

  private:
    std::vector<Item> items_;
};

// A list of text rows titled "无线网络列表" (so that XML has a root name).
class ExportList : public ReportList {
  public:
    explicit ExportList(const Platform& platform)
        : ReportList(platform, std::make_unique<RowArray<TextRow>>()) {
        SetTitleId(8);
    }

    void Add(std::initializer_list<std::pair<int, std::u16string_view>> texts) {
        TextRow row;
        for (const auto& [column, text] : texts) {
            row.Texts[static_cast<std::size_t>(column)] = text;
        }
        AddRow(row);
    }
};

// Columns 0 "Name", 1 "Last" (hidden), 2 "Signal" and 13 "Channel frequency (GHz)" with their
// built-in titles "SSID", "最后信号", "平均值信号" and "频道频率 (GHz)"; shown in the order
// 2, 0, 13. Every other column is hidden.
void SetUpColumns(FakePlatform& platform) {
    const std::pair<unsigned, std::u16string> titles[] = {
        {1001, u"Name"}, {1002, u"Last"}, {1003, u"Signal"}, {1014, u"Channel frequency (GHz)"}};
    for (const auto& [id, title] : titles) {
        const std::u16string builtIn = platform.text.LoadText(id);
        platform.text.Set(id + kBuiltInText, builtIn);
        platform.text.Set(id, title);
    }
    platform.text.Set(8 + kBuiltInText, platform.text.LoadText(8));
}

const std::vector<ColumnTableEntry> kColumns = {{0, 1001, 100},
                                                {1, 1002, 80},
                                                {2, 1003, 80},
                                                {13, 1014, 120}};

void ShowColumns(ReportView& view, std::initializer_list<int> order) {
    for (ColumnLayout& entry : view.Layout()) {
        entry.Width = 0;
    }
    std::int16_t position = 0;
    for (int column : order) {
        view.Layout()[static_cast<std::size_t>(column)] = ColumnLayout{90, position++};
    }
}

class ExportTest : public ::testing::Test {
  protected:
    ExportTest() : list(Prepared(platform)), view(list) {
        view.Attach(nullptr, kColumns);
        ShowColumns(view, {2, 0, 13});
        list.Add({{0, u"a<b & c>d"}, {1, u"HIDDEN"}, {2, u"-40"}, {13, u"2,437"}});
        list.Add({{0, u""}, {1, u"HIDDEN"}, {2, u" 5\u00B0"}, {13, u"x\ny"}});
    }

    static Platform Prepared(FakePlatform& platform) {
        SetUpColumns(platform);
        return platform.Get();
    }

    std::string Export(const ExportRequest& request, const ExportItems& items) {
        MemorySink sink;
        EXPECT_TRUE(WriteRows(view, items, request, sink));
        return sink.bytes;
    }

    std::string ExportBoth(int format) {
        return Export({format, false, false}, FakeItems({{0, false}, {1, false}}));
    }

    FakePlatform platform;
    ExportList list;
    ReportView view;
};

TEST_F(ExportTest, EveryFormatWritesTheVisibleColumnsInDisplayOrder) {
    const std::u16string rule(50, u'=');
    const struct {
        int format;
        std::u16string text;
    } cases[] = {
        {kExportText, rule +
                          u"\r\n"
                          u"Signal            : -40\r\n"
                          u"Name              : a<b & c>d\r\n"
                          u"Channel frequency (GHz): 2,437\r\n" +
                          rule + u"\r\n\r\n" + rule +
                          u"\r\n"
                          u"Signal            :  5\u00B0\r\n"
                          u"Name              : \r\n"
                          u"Channel frequency (GHz): x\ny\r\n" +
                          rule + u"\r\n\r\n"},
        {kExportTabDelimited, u"-40\ta<b & c>d\t2,437\t\r\n 5\u00B0\t\tx\ny\t\r\n"},
        {kExportTabular,
         u"-40                  a<b & c>d            2,437                \r\n"
         u" 5\u00B0                                       x\ny                  \r\n"},
        {kExportHtmlHorizontal,
         u"<tr><td bgcolor=#FFFFFF nowrap>-40<td bgcolor=#FFFFFF nowrap>a&lt;b &amp; c&gt;d"
         u"<td bgcolor=#FFFFFF nowrap>2,437\r\n"
         u"<tr><td bgcolor=#FFFFFF nowrap> 5&deg;&nbsp;<td bgcolor=#FFFFFF nowrap>&nbsp;"
         u"<td bgcolor=#FFFFFF nowrap>x<br>y\r\n"},
        {kExportHtmlVertical,
         u"<table border=\"1\" cellpadding=\"5\">\r\n"
         u"<tr><td bgcolor=\"E0E0E0\" nowrap><b>Signal</b><td bgcolor=#FFFFFF nowrap>-40\r\n"
         u"<tr><td bgcolor=\"E0E0E0\" nowrap><b>Name</b><td bgcolor=#FFFFFF nowrap>"
         u"a&lt;b &amp; c&gt;d\r\n"
         u"<tr><td bgcolor=\"E0E0E0\" nowrap><b>Channel frequency (GHz)</b>"
         u"<td bgcolor=#FFFFFF nowrap>2,437\r\n"
         u"</table><p>\r\n"
         u"<table border=\"1\" cellpadding=\"5\">\r\n"
         u"<tr><td bgcolor=\"E0E0E0\" nowrap><b>Signal</b><td bgcolor=#FFFFFF nowrap>"
         u" 5&deg;&nbsp;\r\n"
         u"<tr><td bgcolor=\"E0E0E0\" nowrap><b>Name</b><td bgcolor=#FFFFFF nowrap>&nbsp;\r\n"
         u"<tr><td bgcolor=\"E0E0E0\" nowrap><b>Channel frequency (GHz)</b>"
         u"<td bgcolor=#FFFFFF nowrap>x<br>y\r\n"
         u"</table><p>\r\n"},
        // Element names come from the built-in titles, whatever the shown titles are.
        {kExportXml,
         u"<?xml version=\"1.0\" ?>\r\n<无线网络列表>\r\n"
         u"<item>\r\n<平均值信号>-40</平均值信号>\r\n<ssid>a&lt;b &amp; c&gt;d</ssid>\r\n"
         u"<频道频率__ghz_>2,437</频道频率__ghz_>\r\n</item>\r\n"
         u"<item>\r\n<平均值信号> 5\u00B0</平均值信号>\r\n<ssid></ssid>\r\n"
         u"<频道频率__ghz_>x&#10;y</频道频率__ghz_>\r\n</item>\r\n"
         u"</无线网络列表>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(ExportBoth(c.format), kByteOrderMark + Utf16(c.text));
    }
    // Comma-delimited text is in the code page and has no byte-order mark.
    EXPECT_EQ(ExportBoth(kExportCommaDelimited),
              "-40,a<b & c>d,\"2,437\"\r\n"
              " 5\xB0,,\"x\ny\"\r\n");
}

TEST_F(ExportTest, ItemsAreWalkedInListOrderSkippingUnreadableAndUnmarkedOnes) {
    const FakeItems items({{1, true}, {std::nullopt, true}, {0, false}, {99, true}});
    EXPECT_EQ(Export({kExportTabDelimited, true, false}, items),
              Utf16(u" 5\u00B0\t\tx\ny\t\r\n-40\ta<b & c>d\t2,437\t\r\n"));
    EXPECT_EQ(Export({kExportTabDelimited, true, true}, items), Utf16(u" 5\u00B0\t\tx\ny\t\r\n"));
}

TEST_F(ExportTest, ClipboardModeLeavesOutTheByteOrderMark) {
    const FakeItems items({{0, true}});
    EXPECT_EQ(Export({kExportTabDelimited, true, true}, items),
              Utf16(u"-40\ta<b & c>d\t2,437\t\r\n"));
    EXPECT_EQ(Export({kExportXml, true, true}, items).substr(0, 4), Utf16(u"<?"));
}

TEST_F(ExportTest, WithNoMarkedRowsTheDocumentFrameIsStillWritten) {
    const FakeItems items({{0, false}, {1, false}});
    const struct {
        int format;
        std::string bytes;
    } cases[] = {
        {kExportText, kByteOrderMark},
        {kExportHtmlHorizontal, kByteOrderMark},  // the base list has no HTML frame
        {kExportXml,
         kByteOrderMark +
             Utf16(u"<?xml version=\"1.0\" ?>\r\n<无线网络列表>\r\n</无线网络列表>\r\n")},
        {kExportCommaDelimited, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Export({c.format, false, true}, items), c.bytes);
    }
}

TEST_F(ExportTest, HidingAndReorderingChangeWhatIsWritten) {
    const FakeItems items({{0, false}});
    ShowColumns(view, {13, 1});
    EXPECT_EQ(Export({kExportTabDelimited, true, false}, items), Utf16(u"2,437\tHIDDEN\t\r\n"));
    // Two columns at one position both appear, the lower identifier first.
    view.Layout()[0] = ColumnLayout{50, 0};
    EXPECT_EQ(Export({kExportTabDelimited, true, false}, items),
              Utf16(u"a<b & c>d\t2,437\tHIDDEN\t\r\n"));
}

TEST_F(ExportTest, AnUnknownFormatWritesNothingAndFails) {
    for (int format : {0, 8, -1}) {
        MemorySink sink;
        EXPECT_FALSE(WriteRows(view, FakeItems({{0, true}}), {format, false, false}, sink));
        EXPECT_EQ(sink.writes, 0);
    }
}

TEST_F(ExportTest, CommaDelimitedNeedsACodePage) {
    ExportList bare(Platform{});
    ReportView bareView(bare);
    bareView.Attach(nullptr, kColumns);
    bare.Add({{0, u"x"}});
    MemorySink sink;
    EXPECT_FALSE(
        WriteRows(bareView, FakeItems({{0, true}}), {kExportCommaDelimited, false, false}, sink));
    EXPECT_EQ(sink.bytes, "");
}

// --- failed writes ---

TEST_F(ExportTest, AFailedWriteInsideARowFailsTheExportAndStopsTheRows) {
    // Capacity 0: every piece reaches the sink as it is written. Writes: 1 byte-order mark,
    // 2 declaration, 3 root, 4 "<item>", 5-7 the columns, 8 "</item>", ...
    MemorySink sink;
    sink.Failing = {5};
    const FakeItems items({{0, false}, {1, false}});
    EXPECT_FALSE(WriteRows(view, items, {kExportXml, false, false}, sink, 0));
    const std::string expected =
        kByteOrderMark +
        Utf16(
            u"<?xml version=\"1.0\" ?>\r\n<无线网络列表>\r\n<item>\r\n<ssid>a&lt;b &amp; "
            u"c&gt;d</ssid>\r\n<频道频率__ghz_>2,437</频道频率__ghz_>\r\n</item>\r\n"
            u"</无线网络列表>\r\n");
    EXPECT_EQ(sink.bytes, expected);
}

TEST_F(ExportTest, AFailedWriteIsNeverReportedAsSuccess) {
    const FakeItems items({{0, false}, {1, false}});
    const struct {
        const char* what;
        int format;
        std::size_t capacity;
        std::set<int> failing;
    } cases[] = {
        {"the only block", kExportHtmlHorizontal, ExportOutput::kDefaultCapacity, {1}},
        {"the byte-order mark", kExportTabDelimited, 0, {1}},
        {"the line end of the last row", kExportTabDelimited, 0, {14}},
        {"the document end", kExportXml, 0, {14}},
        {"a comma-delimited separator", kExportCommaDelimited, 0, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySink sink;
        sink.Failing = c.failing;
        EXPECT_FALSE(WriteRows(view, items, {c.format, false, false}, sink, c.capacity));
        EXPECT_GE(sink.writes, *c.failing.rbegin()) << "the failing write took place";
    }
    // The same exports succeed when nothing fails, and are handed over in one write.
    MemorySink sink;
    EXPECT_TRUE(WriteRows(view, items, {kExportXml, false, false}, sink));
    EXPECT_EQ(sink.writes, 1);
}

TEST(ExportOutputTest, LargeExportsAreHandedOverInBlocksWithTheSameBytes) {
    MemorySink sink;
    ExportOutput out(sink, 16);
    std::string expected;
    for (int i = 0; i < 10; ++i) {
        out.Text(u"abc");  // 6 bytes
        expected += Utf16(u"abc");
    }
    out.Text(std::u16string(20, u'z'));  // larger than the buffer: straight through
    expected += Utf16(std::u16string(20, u'z'));
    out.Bytes("!");
    expected += "!";
    EXPECT_TRUE(out.Flush());
    EXPECT_EQ(sink.bytes, expected);
    // Five blocks of two "abc" (12 bytes) each, the 40 bytes straight through, then "!".
    EXPECT_EQ(sink.writes, 7);
}

TEST(ExportOutputTest, PiecesAreCutWithoutPartingASurrogatePair) {
    MemorySink sink;
    ExportOutput out(sink);
    out.Piece(u"abcdef", 4);
    out.Piece(u"ab\U0001F600", 3);  // the pair would be parted: both halves stay out
    out.Piece(u"ab\U0001F600", 4);
    EXPECT_TRUE(out.Flush());
    EXPECT_EQ(sink.bytes, Utf16(u"abcd") + Utf16(u"ab") + Utf16(u"ab\U0001F600"));
}

// --- the pieces ---

TEST(ExportPiecesTest, HtmlEscaping) {
    const struct {
        std::u16string_view text;
        std::u16string_view escaped;
    } cases[] = {
        {u"a<b & c>d", u"a&lt;b &amp; c&gt;d"},
        {u"say \"hi\"", u"say &quot;hi&quot;"},
        {u"5\u00B0", u"5&deg;"},
        {u"one\ntwo", u"one<br>two"},
        {u"cr\r'apostrophe'\t", u"cr\r'apostrophe'\t"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        std::u16string out = u"[";
        EscapeHtml(c.text, out);
        EXPECT_EQ(out, u"[" + std::u16string(c.escaped));
    }
}

TEST(ExportPiecesTest, XmlEscapingKeepsEveryTextAParserGivesBack) {
    const struct {
        std::u16string_view text;
        std::u16string_view escaped;
    } cases[] = {
        {u"a<b & c>d \"q\" 'a'", u"a&lt;b &amp; c&gt;d &quot;q&quot; 'a'"},
        {u"5\u00B0", u"5\u00B0"},
        {u"one\ntwo\r\nthree\tfour", u"one&#10;two&#13;&#10;three\tfour"},
        {std::u16string_view(u"\0\x1\x8\xB\xC\xE\x1F |", 9),
         u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD |"},
        {u"\uFFFE\uFFFF\uFFFD\u007F\u0085\uE000", u"\uFFFD\uFFFD\uFFFD\u007F\u0085\uE000"},
        {u"频道\U0001F600", u"频道\U0001F600"},
        // Unpaired surrogates: a high one at the end or before a non-surrogate, a low one alone.
        {u"a\xD83D", u"a\uFFFD"},
        {u"\xD83D"
         u"b\xDE00"
         u"c",
         u"\uFFFDb\uFFFDc"},
        {u"\xDE00\xD83D\xDE00", u"\uFFFD\U0001F600"},
    };
    for (const auto& c : cases) {
        std::u16string out;
        EscapeXml(c.text, out);
        EXPECT_EQ(out, c.escaped);
    }
}

TEST(ExportPiecesTest, HtmlColorsAreRedGreenBlue) {
    const struct {
        std::int32_t color;
        std::u16string_view text;
    } cases[] = {
        {0xE0E0E0, u"E0E0E0"}, {0xFFFFFF, u"FFFFFF"}, {0x0000FF, u"FF0000"},
        {0x123456, u"563412"}, {0x000000, u"000000"}, {0x0A0B0C, u"0C0B0A"},
    };
    for (const auto& c : cases) {
        std::u16string out = u"#";
        FormatHtmlColor(c.color, out);
        EXPECT_EQ(out, u"#" + std::u16string(c.text));
    }
}

TEST(ExportPiecesTest, CellDecoration) {
    const struct {
        CellStyle style;
        std::u16string_view decorated;
    } cases[] = {
        {{0xFFFFFF, kNoColor, -1, 0}, u"v"},
        {{0xFFFFFF, kNoColor, 0, 1}, u"<b>v</b>"},
        {{0xFFFFFF, 0x0000FF, -1, 0}, u"<font color=\"#FF0000\">v</font>"},
        {{0xFFFFFF, kNoColor, 12, 0}, u"<font size=\"12\">v</font>"},
        {{0xFFFFFF, 0x00FF00, 3, 1}, u"<font size=\"3\" color=\"#00FF00\"><b>v</b></font>"},
    };
    for (const auto& c : cases) {
        std::u16string out = u"old";
        DecorateCellText(c.style, out, u"v");
        EXPECT_EQ(out, c.decorated);
    }
}

TEST(ExportPiecesTest, XmlNames) {
    const struct {
        std::u16string_view title;
        std::u16string_view name;
    } cases[] = {
        {u"频道频率 (GHz)", u"频道频率__ghz_"},
        {u"MAC地址", u"mac地址"},
        {u"A\\B/C(D) E", u"a_b_c_d__e"},
        {u"1st:Name.X-Y", u"1st:name.x-y"},  // nothing else is changed or removed
        {u"ÄÖ", u"ÄÖ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeXmlName(c.title), c.name);
    }
    EXPECT_EQ(MakeXmlName(std::u16string(300, u'N')), std::u16string(255, u'n'));
}

// --- format details ---

TEST_F(ExportTest, TabularTextCutsAndPadsToTheColumnWidth) {
    list.Add({{0, u"abcdefghijklmnopqrstuvwxy"}, {2, u"abc"}, {13, u"12345678901234567890"}});
    EXPECT_EQ(Export({kExportTabular, true, false}, FakeItems({{2, false}})),
              Utf16(u"abc                  abcdefghijklmnopqrst 12345678901234567890 \r\n"));
}

TEST_F(ExportTest, CommaDelimitedQuoting) {
    const struct {
        std::u16string_view text;
        std::string field;
    } cases[] = {
        {u"plain text", "plain text"},
        {u"say \"hi\"", "\"say \"\"hi\"\"\""},
        {u"a,b", "\"a,b\""},
        {u"line\nbreak", "\"line\nbreak\""},
        {u"carriage\rreturn", "\"carriage\rreturn\""},
        {u"tab\there", "tab\there"},
        {u"", ""},
        {u"频道 \u00E9", "?? \xE9"},  // characters the code page lacks become its default
    };
    for (const auto& c : cases) {
        ExportList one(platform.Get());
        ReportView oneView(one);
        oneView.Attach(nullptr, kColumns);
        ShowColumns(oneView, {0, 2});
        one.Add({{0, c.text}, {2, u"x"}});
        MemorySink sink;
        ASSERT_TRUE(
            WriteRows(oneView, FakeItems({{0, true}}), {kExportCommaDelimited, false, true}, sink));
        EXPECT_EQ(sink.bytes, c.field + ",x\r\n");
    }
}

TEST_F(ExportTest, ColumnTextsAreCutAtTheListsTextLimit) {
    list.Add({{0, std::u16string(2000, u'w')}});
    ShowColumns(view, {0});
    EXPECT_EQ(Export({kExportTabDelimited, true, false}, FakeItems({{2, false}})),
              Utf16(std::u16string(kMaxColumnTextCount, u'w') + u"\t\r\n"));
}

// A list whose cells are coloured along a black-to-red palette, with coloured, sized, bold
// text in its second display column and a filter that marks every value.
class StyledList final : public ExportList {
  public:
    using ExportList::ExportList;

    std::span<const std::uint32_t> GetCellColorTable(int) const override { return kPalette; }
    void GetCellStyle(int format,
                      int displayIndex,
                      const ReportRow& row,
                      int columnCount,
                      CellStyle& style) const override {
        ExportList::GetCellStyle(format, displayIndex, row, columnCount, style);
        if (displayIndex == 1) {
            style.TextColor = 0x00FF00;
            style.FontSize = 2;
            style.Bold = 1;
        }
    }
    void FilterCellHtml(std::u16string& escaped, const ReportRow&, int column) const override {
        if (column == 0) {
            escaped.clear();
        } else {
            escaped.append(u"*");
        }
    }
    std::int32_t GetHeaderBackColor() const override { return kNoColor; }
    std::int32_t GetHeaderTextColor() const override { return 0x0000FF; }

    static constexpr std::uint32_t kPalette[] = {0x000000, 0x0000FF};
};

TEST_F(ExportTest, CellStylesFiltersAndHeaderColoursComeFromTheList) {
    StyledList styled(platform.Get());
    ReportView styledView(styled);
    styledView.Attach(nullptr, kColumns);
    ShowColumns(styledView, {2, 0});
    styled.Add({{0, u"net"}, {2, u"-40"}});
    MemorySink sink;
    ASSERT_TRUE(
        WriteRows(styledView, FakeItems({{0, true}}), {kExportHtmlHorizontal, true, true}, sink));
    // Display index 0 of 17 columns is black, index 1 one sixteenth of the way to red (0x0F);
    // the filter empties column 0, which then gets "&nbsp;".
    EXPECT_EQ(sink.bytes, Utf16(u"<tr><td bgcolor=#000000 nowrap>-40*<td bgcolor=#0F0000 nowrap>"
                                u"<font size=\"2\" color=\"#00FF00\"><b>&nbsp;</b></font>\r\n"));
    sink.bytes.clear();
    ASSERT_TRUE(
        WriteRows(styledView, FakeItems({{0, true}}), {kExportHtmlVertical, true, true}, sink));
    EXPECT_EQ(sink.bytes, Utf16(u"<table border=\"1\" cellpadding=\"5\">\r\n"
                                u"<tr><td nowrap><b><font color=\"FF0000\">Signal</font></b>"
                                u"<td bgcolor=#000000 nowrap>-40*\r\n"
                                u"<tr><td nowrap><b><font color=\"FF0000\">Name</font></b>"
                                u"<td bgcolor=#0F0000 nowrap>"
                                u"<font size=\"2\" color=\"#00FF00\"><b>&nbsp;</b></font>\r\n"
                                u"</table><p>\r\n"));
}

// --- the network table's HTML frame ---

class NetworkFrameTest : public ::testing::Test {
  protected:
    NetworkFrameTest() : table(platform.Get()), view(table) {
        view.Attach(nullptr, MakeColumnTable(kNetworkColumns));
        ShowColumns(view, {0, 1});
    }

    std::u16string Export(int format) {
        MemorySink sink;
        EXPECT_TRUE(WriteRows(view, FakeItems({}), {format, false, true}, sink));
        EXPECT_EQ(sink.bytes.substr(0, 2), kByteOrderMark);
        std::u16string text;
        for (std::size_t i = 2; i + 1 < sink.bytes.size(); i += 2) {
            text.push_back(
                static_cast<char16_t>(static_cast<unsigned char>(sink.bytes[i]) |
                                      static_cast<unsigned char>(sink.bytes[i + 1]) << 8));
        }
        return text;
    }

    FakePlatform platform;
    NetworkTable table;
    ReportView view;
};

constexpr std::u16string_view kDocType =
    u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n";
constexpr std::u16string_view kCredit =
    u"<br><h4>使用创建 <a href=\"https://zembrin.example/\" "
    u"target=\"newwin\">Zembrin</a></h4><p>";

TEST_F(NetworkFrameTest, HorizontalAndVerticalFrames) {
    const std::u16string plainHead = std::u16string(kDocType) +
                                     u"<html><head><title>无线网络列表</title></head>\r\n"
                                     u"<body>\r\n <h3>无线网络列表</h3>\r\n" +
                                     std::u16string(kCredit);
    EXPECT_EQ(Export(kExportHtmlHorizontal),
              plainHead +
                  u"<table border=\"1\" cellpadding=\"5\"><tr bgcolor=\"E0E0E0\">\r\n"
                  u"<th>SSID\r\n<th>最后信号\r\n"
                  u"</table>\r\n\r\n</body></html>");
    EXPECT_EQ(Export(kExportHtmlVertical), plainHead + u"\r\n</body></html>");
}

TEST_F(NetworkFrameTest, TheLanguageFilesCharsetAndRightToLeftLayout) {
    table.SetHtmlLanguage(u"gb2312", true);
    EXPECT_EQ(Export(kExportHtmlHorizontal),
              std::u16string(kDocType) +
                  u"<html><head><meta http-equiv='content-type' "
                  u"content='text/html;charset=gb2312'><title>无线网络列表</title></head>\r\n"
                  u"<body>\r\n<table dir=\"rtl\"><tr><td>\r\n <h3>无线网络列表</h3>\r\n" +
                  std::u16string(kCredit) +
                  u"<table border=\"1\" cellpadding=\"5\"><tr bgcolor=\"E0E0E0\">\r\n"
                  u"<th>SSID\r\n<th>最后信号\r\n"
                  u"</table>\r\n</table>\r\n</body></html>");
    table.SetHtmlLanguage(u"", true);
    const std::u16string rightToLeft = Export(kExportHtmlVertical);
    EXPECT_NE(rightToLeft.find(u"<html><head><title>无线网络列表</title></head>\r\n<body>\r\n"
                               u"<table dir=\"rtl\"><tr><td>\r\n"),
              std::u16string::npos);
    EXPECT_EQ(rightToLeft.substr(rightToLeft.size() - 24), u"</table>\r\n</body></html>");
    table.SetHtmlLanguage(u"utf-8", false);
    const std::u16string vertical = Export(kExportHtmlVertical);
    EXPECT_NE(vertical.find(u"charset=utf-8'><title>"), std::u16string::npos);
    EXPECT_EQ(vertical.find(u"rtl"), std::u16string::npos);
    EXPECT_EQ(vertical.substr(vertical.size() - 16), u"\r\n</body></html>");
}

}  // namespace
}  // namespace zembrin
