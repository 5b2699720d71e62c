// Exports random rows in every format: random cell texts (markup characters, line breaks,
// control characters, lone surrogates, characters outside the code page), the network table's
// columns shown in a random order, and a random walk of items (unreadable ones, rows out of
// range, marked and unmarked). Every export must succeed; the XML must be well-formed and give
// back every cell's text (U+FFFD where XML cannot carry a character); the comma-delimited file
// must read as exactly one record per written row with the cells' bytes; the HTML layouts must
// hold one row (or one table) per written row.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/export.h"
#include "report/report_view.h"
#include "scan/network_table.h"
#include "tests/core/fake_platform.h"
#include "tests/core/memory_sink.h"
#include "tests/core/report_view_rows.h"

namespace {

using namespace zembrin;
using test::FakePlatform;
using test::MemorySink;
using test::TextRow;

// Traps on the first failed condition, so the fuzzer records a crash at that exact check without
// printing anything.
void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// --- the list ---

// Text rows under the network table's title, so that XML has a root element.
class FuzzList final : public ReportList {
  public:
    // Uses title id 8, the same id the entry point copies into the built-in text range; the XML
    // writer needs that title as the root element's name.
    explicit FuzzList(const Platform& platform)
        : ReportList(platform, std::make_unique<RowArray<TextRow>>()) {
        SetTitleId(8);
    }
};

// Serves the export a fixed list of items. An unset row is an unreadable item, and a row may lie
// past the list's rows. RowAt and IsItemMarked index without a bounds check, so callers must stay
// within 0..ItemCount()-1.
class FuzzItems final : public ExportItems {
  public:
    struct Item {
        std::optional<std::size_t> row;
        bool marked = false;
    };

    int ItemCount() const override { return static_cast<int>(items.size()); }
    std::optional<std::size_t> RowAt(int item) const override {
        return items[static_cast<std::size_t>(item)].row;
    }
    bool IsItemMarked(int item) const override {
        return items[static_cast<std::size_t>(item)].marked;
    }

    std::vector<Item> items;
};

// A cell text: mostly the characters the writers treat specially, sometimes any code unit.
std::u16string TakeText(FuzzedDataProvider& input) {
    // The 32 code units here cover XML and HTML markup, the comma-delimited separators, line
    // breaks, C0 controls, both halves of a surrogate pair, the non-characters U+FFFE and U+FFFF,
    // and characters likely outside an ANSI code page.
    static constexpr char16_t kSpecial[] = {
        u'<',   u'>',   u'&',   u'"',   u'\'',  u',',   u'\r',  u'\n',  u'\t',  u' ',   u'a',
        u'Z',   u'0',   u';',   u'#',   0x0000, 0x0001, 0x001F, 0x007F, 0x00B0, 0x00E9, 0x00FF,
        0x4E2D, 0x6587, 0xD83D, 0xDE00, 0xFFFE, 0xFFFF, 0xFFFD, 0x2028, 0x0085, 0xFEFF};
    // At most 300 units are drawn, but the loop below also stops as soon as the input runs out, so
    // a text can be shorter than count.
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 300);
    std::u16string text;
    for (std::size_t i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        const std::uint8_t pick = input.ConsumeIntegral<std::uint8_t>();
        // Pick values below 0xE0 (224 of 256) take a table entry by modulo. The other 32 consume a
        // further 16-bit value as an arbitrary code unit, which can be a lone surrogate.
        text.push_back(pick < 0xE0 ? kSpecial[pick % std::size(kSpecial)]
                                   : static_cast<char16_t>(input.ConsumeIntegral<std::uint16_t>()));
    }
    return text;
}

// --- reading the XML back ---

bool IsXmlChar(char32_t c) {
    // This is the XML 1.0 Char production. The surrogate block D800–DFFF and U+FFFE/U+FFFF fall
    // outside it, as do every C0 control except tab, LF and CR.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Covers the XML 1.0 NameStartChar ranges for single UTF-16 units only, so a name character above
// U+FFFF is never accepted.
bool IsNameStart(char16_t c) {
    return c == u':' || c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD);
}

bool IsNameChar(char16_t c) {
    return IsNameStart(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// These four are exactly the XML whitespace characters, which the reader skips between tags.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A strict reader of the XML the writers produce: one declaration, elements without attributes,
// character data with the predefined entities and character references. Gives back each item's
// cell texts, or nothing when the document is not well-formed.
class XmlReader {
  public:
    explicit XmlReader(std::u16string_view text) : text_(text) {}

    // Accepts only this exact declaration, a root of any name, children named "item", and cells of
    // any name holding character data only. A cell with a nested element fails because
    // CharacterData stops at '<' and Closes then does not match. An empty root gives zero items.
    std::optional<std::vector<std::vector<std::u16string>>> Items() {
        constexpr std::u16string_view kDeclaration = u"<?xml version=\"1.0\" ?>";
        if (!text_.starts_with(kDeclaration)) {
            return std::nullopt;
        }
        at_ = kDeclaration.size();
        SkipBlanks();
        const std::optional<std::u16string> root = OpenTag();
        if (!root) {
            return std::nullopt;
        }
        std::vector<std::vector<std::u16string>> items;
        for (;;) {
            SkipBlanks();
            // The closing tag is tried before an opening tag, so that "</root>" is not parsed as
            // an element named "/root".
            if (Closes(*root)) {
                break;
            }
            const std::optional<std::u16string> item = OpenTag();
            if (!item || *item != u"item") {
                return std::nullopt;
            }
            // The reference into items stays valid because items only grows again after this
            // item's inner loop has ended.
            std::vector<std::u16string>& cells = items.emplace_back();
            for (;;) {
                SkipBlanks();
                if (Closes(*item)) {
                    break;
                }
                const std::optional<std::u16string> cell = OpenTag();
                if (!cell) {
                    return std::nullopt;
                }
                std::optional<std::u16string> value = CharacterData();
                if (!value || !Closes(*cell)) {
                    return std::nullopt;
                }
                cells.push_back(std::move(*value));
            }
        }
        SkipBlanks();
        // Anything other than blanks after the root's closing tag makes the document not
        // well-formed.
        if (at_ != text_.size()) {
            return std::nullopt;
        }
        return items;
    }

  private:
    void SkipBlanks() {
        while (at_ < text_.size() && IsBlank(text_[at_])) {
            ++at_;
        }
    }

    // Leaves at_ unmoved when the first unit cannot start a name. Otherwise it consumes the
    // longest run of name characters.
    std::optional<std::u16string> Name() {
        const std::size_t start = at_;
        if (at_ >= text_.size() || !IsNameStart(text_[at_])) {
            return std::nullopt;
        }
        while (at_ < text_.size() && IsNameChar(text_[at_])) {
            ++at_;
        }
        return std::u16string(text_.substr(start, at_ - start));
    }

    // Allows no blanks or attributes inside the tag, so "<a >" or "<a b='1'>" is rejected.
    std::optional<std::u16string> OpenTag() {
        if (at_ >= text_.size() || text_[at_] != u'<') {
            return std::nullopt;
        }
        ++at_;
        std::optional<std::u16string> name = Name();
        if (!name || at_ >= text_.size() || text_[at_] != u'>') {
            return std::nullopt;
        }
        ++at_;
        return name;
    }

    // Consumes "</name>" when it comes next.
    bool Closes(std::u16string_view name) {
        // Restores at_ on any mismatch, so the caller can still read an opening tag at the same
        // place.
        const std::size_t start = at_;
        if (!text_.substr(at_).starts_with(u"</")) {
            return false;
        }
        at_ += 2;
        const std::optional<std::u16string> closing = Name();
        if (!closing || *closing != name || at_ >= text_.size() || text_[at_] != u'>') {
            at_ = start;
            return false;
        }
        ++at_;
        return true;
    }

    // Encodes a scalar value as UTF-16. For example, U+1F600 minus 0x10000 is 0xF600; 0xD800 +
    // (0xF600 >> 10) gives 0xD83D, and 0xDC00 + (0xF600 & 0x3FF) gives 0xDE00.
    static void Append(std::u16string& out, char32_t c) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }

    // Expects at_ on '&' and takes the body up to the next ';'. It accepts the five predefined
    // entities and "#digits" or "#xhex" references (lowercase x only). The value must be an XML
    // Char, so "&#0;" or "&#xD800;" fails.
    std::optional<char32_t> Reference() {
        const std::size_t end = text_.find(u';', at_);
        if (end == std::u16string_view::npos) {
            return std::nullopt;
        }
        // For "&amp;" the body is "amp". at_ moves past the ';' even when the body is then
        // rejected, but the caller gives up in that case.
        const std::u16string_view body = text_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        static constexpr std::pair<std::u16string_view, char16_t> kEntities[] = {
            {u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
        for (const auto& [entity, c] : kEntities) {
            if (body == entity) {
                return c;
            }
        }
        // "&#;" has a one-unit body and is rejected here. "&#x;" passes this test but leaves no
        // digits and fails just below.
        if (body.size() < 2 || body[0] != u'#') {
            return std::nullopt;
        }
        const bool hex = body[1] == u'x';
        const std::u16string_view digits = body.substr(hex ? 2 : 1);
        // Eight digits at most keep value inside char32_t: eight hex digits fill exactly 32 bits,
        // and 99,999,999 decimal fits easily.
        if (digits.empty() || digits.size() > 8) {
            return std::nullopt;
        }
        char32_t value = 0;
        for (char16_t d : digits) {
            int digit = -1;
            if (d >= u'0' && d <= u'9') {
                digit = d - u'0';
            } else if (hex && d >= u'a' && d <= u'f') {
                digit = d - u'a' + 10;
            } else if (hex && d >= u'A' && d <= u'F') {
                digit = d - u'A' + 10;
            }
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        }
        if (!IsXmlChar(value)) {
            return std::nullopt;
        }
        return value;
    }

    // Reads text up to the next '<' or the end, decoding references. It rejects "]]>", an unpaired
    // high surrogate, a lone low surrogate, and any other non-Char. An empty cell yields an empty
    // string, not nothing.
    std::optional<std::u16string> CharacterData() {
        std::u16string value;
        while (at_ < text_.size() && text_[at_] != u'<') {
            const char16_t c = text_[at_];
            if (c == u'&') {
                const std::optional<char32_t> referenced = Reference();
                if (!referenced) {
                    return std::nullopt;
                }
                Append(value, *referenced);
                continue;
            }
            // Tests the already decoded value, so "]]" produced by references followed by a
            // literal '>' is rejected as well.
            if (c == u'>' && value.ends_with(u"]]")) {
                return std::nullopt;
            }
            // A high surrogate must be followed by a low one, and the pair is copied unchanged. A
            // lone low surrogate reaches the IsXmlChar test below and fails, because that range is
            // excluded there.
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (at_ + 1 >= text_.size() || text_[at_ + 1] < 0xDC00 || text_[at_ + 1] > 0xDFFF) {
                    return std::nullopt;
                }
                value.push_back(c);
                value.push_back(text_[at_ + 1]);
                at_ += 2;
                continue;
            }
            if (!IsXmlChar(c)) {
                return std::nullopt;
            }
            value.push_back(c);
            ++at_;
        }
        return value;
    }

    std::u16string_view text_;
    std::size_t at_ = 0;
};

// What a parser gives back for a cell: the text with every character XML cannot carry as
// U+FFFD (a surrogate pair stays).
std::u16string XmlCarried(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            out.push_back(c);
            out.push_back(text[++i]);
        } else if (!IsXmlChar(c) || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(u'\uFFFD');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// --- reading the comma-delimited file back ---

// The records of a comma-delimited file as a strict reader sees them: fields split at commas,
// records at CR LF, a quoted field's doubled quotes as one. Nothing when a quote is misplaced.
std::optional<std::vector<std::vector<std::string>>> CsvRecords(std::string_view bytes) {
    // Every record, the last included, must end with CR LF. A quoted field keeps commas, CR and
    // LF, and turns "" into one quote. A quote inside an unquoted field, or anything but a comma
    // or CR LF after a field, fails. For example, "\"a\"\"b\",c\r\n" gives one record {a"b, c}.
    std::vector<std::vector<std::string>> records;
    std::size_t at = 0;
    // Empty input gives zero records, which matches an export with no written rows.
    while (at < bytes.size()) {
        std::vector<std::string>& fields = records.emplace_back();
        for (;;) {
            std::string field;
            // After the closing quote the loop falls through to the separator checks. So "\"a\"x"
            // fails at the line-end test, not in this branch.
            if (at < bytes.size() && bytes[at] == '"') {
                ++at;
                for (;;) {
                    if (at >= bytes.size()) {
                        return std::nullopt;
                    }
                    if (bytes[at] == '"') {
                        if (at + 1 < bytes.size() && bytes[at + 1] == '"') {
                            field.push_back('"');
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    field.push_back(bytes[at++]);
                }
            } else {
                while (at < bytes.size() && bytes[at] != ',' && bytes[at] != '\r' &&
                       bytes[at] != '\n') {
                    if (bytes[at] == '"') {
                        return std::nullopt;
                    }
                    field.push_back(bytes[at++]);
                }
            }
            fields.push_back(std::move(field));
            if (at < bytes.size() && bytes[at] == ',') {
                ++at;
                continue;
            }
            if (bytes.substr(at).starts_with("\r\n")) {
                at += 2;
                break;
            }
            return std::nullopt;  // a bare line break, or no line end after the last record
        }
    }
    return records;
}

// Reads little-endian code-unit pairs, and a trailing odd byte is dropped. The caller checks for
// an even size before calling.
std::u16string FromUtf16(std::string_view bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                             (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
    }
    return text;
}

// Counts non-overlapping matches, restarting the search after the end of each match.
std::size_t Occurrences(std::u16string_view text, std::u16string_view what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::u16string_view::npos;
         at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The platform is built once per process and shared by every input. Each network column title,
    // and the list title, is copied from its id to the id offset by kBuiltInText.
    static FakePlatform* platform = [] {
        static FakePlatform made;
        // The XML element names come from the built-in column titles and list title.
        for (const auto& entry : kNetworkColumns) {
            made.text.Set(entry.TitleId + kBuiltInText, made.text.LoadText(entry.TitleId));
        }
        made.text.Set(8 + kBuiltInText, made.text.LoadText(8));
        return &made;
    }();

    // A fresh list and view for each input keep rows and layout from carrying over between runs.
    FuzzList list(platform->Get());
    ReportView view(list);
    view.Attach(nullptr, MakeColumnTable(kNetworkColumns));

    // The shown columns in a random order; at least one.
    std::vector<int> order(kReportColumnCount);
    std::iota(order.begin(), order.end(), 0);
    // A Fisher–Yates shuffle driven by the input: position i swaps with a position drawn from
    // 0..i, for i from the last index down to 1.
    for (std::size_t i = order.size() - 1; i > 0; --i) {
        std::swap(order[i], order[input.ConsumeIntegralInRange<std::size_t>(0, i)]);
    }
    // At least one column is shown, so VisibleColumns is never empty and every record has a field.
    const std::size_t shown = input.ConsumeIntegralInRange<std::size_t>(1, order.size());
    // Zeroing every width first hides any layout entry that the loop below does not assign.
    for (ColumnLayout& entry : view.Layout()) {
        entry.Width = 0;
    }
    for (std::size_t position = 0; position < order.size(); ++position) {
        // The first `shown` positions of the shuffled order get width 90, and the rest get 0. For
        // example, order {2,0,1} with shown 2 makes column 2 visible at position 0, column 0
        // visible at position 1, and column 1 hidden.
        view.Layout()[static_cast<std::size_t>(order[position])] =
            ColumnLayout{static_cast<std::int16_t>(position < shown ? 90 : 0),
                         static_cast<std::int16_t>(position)};
    }

    // Up to 12 rows, each cell filled by TakeText. Once the input runs out, the later texts come
    // out empty.
    const std::size_t rowCount = input.ConsumeIntegralInRange<std::size_t>(0, 12);
    for (std::size_t r = 0; r < rowCount; ++r) {
        TextRow row;
        for (std::u16string& text : row.Texts) {
            text = TakeText(input);
        }
        list.AddRow(row);
    }
    FuzzItems items;
    const std::size_t itemCount = input.ConsumeIntegralInRange<std::size_t>(0, 16);
    for (std::size_t i = 0; i < itemCount; ++i) {
        FuzzItems::Item item;
        const std::uint8_t kind = input.ConsumeIntegral<std::uint8_t>();
        // A kind below 220 picks a real row when there is one. A kind up to 239, or any kind below
        // 240 when there are no rows, yields rowCount + kind, which lies past the rows. A kind of
        // 240 or more leaves the row unset, making the item unreadable.
        if (kind < 220 && rowCount > 0) {
            item.row = input.ConsumeIntegralInRange<std::size_t>(0, rowCount - 1);
        } else if (kind < 240) {
            item.row = rowCount + kind;  // beyond the rows
        }
        item.marked = input.ConsumeBool();
        items.items.push_back(item);
    }
    // These two flags are drawn once and then passed to every format's export.
    const bool markedOnly = input.ConsumeBool();
    const bool clipboard = input.ConsumeBool();

    // The rows an export must write, in item order.
    std::vector<std::size_t> written;
    // Lists the expected rows in item order. A row named by several items appears once for each of
    // them.
    for (const FuzzItems::Item& item : items.items) {
        if ((!markedOnly || item.marked) && item.row && *item.row < rowCount) {
            written.push_back(*item.row);
        }
    }

    // Runs every format constant from kExportText through kExportCommaDelimited, each against a
    // new sink.
    for (int format = kExportText; format <= kExportCommaDelimited; ++format) {
        MemorySink sink;
        // The capacity is drawn for each format, either 0 or the default. The same expectations
        // are checked under both choices.
        const std::size_t capacity = input.ConsumeBool() ? 0 : ExportOutput::kDefaultCapacity;
        // Every export must report success, even with unreadable items and items past the rows.
        Check(WriteRows(view, items, {format, clipboard, markedOnly}, sink, capacity));
        const std::span<const int> columns = view.VisibleColumns();
        Check(columns.size() == shown);
        // Reads the raw text of a written row's cell, the value each format's output is checked
        // against.
        auto cell = [&](std::size_t row, int column) -> const std::u16string& {
            return static_cast<const TextRow&>(list.RowByIndex(row))
                .Texts[static_cast<std::size_t>(column)];
        };

        if (format == kExportCommaDelimited) {
            const std::optional<std::vector<std::vector<std::string>>> records =
                CsvRecords(sink.bytes);
            Check(records.has_value() && records->size() == written.size());
            for (std::size_t r = 0; r < written.size(); ++r) {
                const std::vector<std::string>& fields = (*records)[r];
                Check(fields.size() == columns.size());
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    std::string expected;
                    // The expected field is the cell converted through the platform code page with
                    // kMaxAnsiPieceLength. Because CsvRecords has already removed the quoting, the
                    // two are compared byte for byte.
                    platform->codePage.TextToAnsi(cell(written[r], columns[c]), kMaxAnsiPieceLength,
                                                  expected);
                    Check(fields[c] == expected);
                }
            }
            continue;
        }

        // The UTF-16 formats: the byte-order mark outside clipboard mode.
        Check(sink.bytes.size() % 2 == 0);
        // (A clipboard text may itself start with U+FEFF, so only the mark's presence is certain.)
        Check(clipboard || sink.bytes.starts_with("\xFF\xFE"));
        // Outside clipboard mode the two bytes of the byte-order mark are skipped, so the text
        // starts right after it.
        const std::u16string text =
            FromUtf16(std::string_view(sink.bytes).substr(clipboard ? 0 : 2));

        if (format == kExportXml) {
            const std::optional<std::vector<std::vector<std::u16string>>> read =
                XmlReader(text).Items();
            // The reader must accept the document and find exactly one item per written row.
            Check(read.has_value() && read->size() == written.size());
            for (std::size_t r = 0; r < written.size(); ++r) {
                Check((*read)[r].size() == columns.size());
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    // Each cell must read back as its raw text with the characters XML cannot
                    // carry replaced by U+FFFD.
                    Check((*read)[r][c] == XmlCarried(cell(written[r], columns[c])));
                }
            }
        } else if (format == kExportHtmlHorizontal) {
            // Cell texts are escaped, so every row start is the writer's own.
            Check(Occurrences(text, u"<tr>") == written.size());
        } else if (format == kExportHtmlVertical) {
            // The vertical layout writes one table per row and one table row per shown column. For
            // example, 3 written rows with 2 columns give 3 tables and 6 rows.
            Check(Occurrences(text, u"<table") == written.size());
            Check(Occurrences(text, u"<tr>") == written.size() * columns.size());
        }
    }
    return 0;
}
