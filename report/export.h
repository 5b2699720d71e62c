// The export writers: the rows the list shows, in the visible columns and their display order,
// as plain text, tab-delimited text, tabular text, horizontal or vertical HTML, XML or
// comma-delimited text. The writers format into the list's work buffers and hand the bytes to a
// buffered output; where the bytes go (a file, a test's memory) is the caller's ByteSink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_list.h"
#include "report/report_view.h"

namespace zembrin {

// The export formats; the number is also the save dialog's file type (1-7).
inline constexpr int kExportText = 1;
inline constexpr int kExportTabDelimited = 2;
inline constexpr int kExportTabular = 3;
inline constexpr int kExportHtmlHorizontal = 4;
inline constexpr int kExportHtmlVertical = 5;
inline constexpr int kExportXml = 6;
inline constexpr int kExportCommaDelimited = 7;
inline constexpr int kExportFormatCount = 7;

inline constexpr bool IsExportFormat(int format) {
    return format >= kExportText && format <= kExportCommaDelimited;
}

// Every formatted line, cell and escaped text is cut at this many characters (the work buffers
// hold kWorkBufferSize with the terminator); a comma-delimited piece at this many bytes.
inline constexpr std::size_t kMaxExportPieceCount = kWorkBufferSize - 1;
inline constexpr std::size_t kMaxAnsiPieceLength = 8191;
// Colour texts and attribute pieces, the vertical layout's header colour attribute, XML element
// names, and the HTML head's meta line, title line and credit line.
inline constexpr std::size_t kMaxAttributeCount = 255;
inline constexpr std::size_t kMaxHeaderColorAttributeCount = 50;
inline constexpr std::size_t kMaxXmlNameCount = 255;
inline constexpr std::size_t kMaxHtmlMetaCount = 1024;
inline constexpr std::size_t kMaxHtmlTitleLineCount = 8192;
inline constexpr std::size_t kMaxHtmlCreditCount = 1024;

// Text formats: the line of "=" around a row, the title column's least width.
inline constexpr std::size_t kTextRuleCount = 50;
inline constexpr std::size_t kTextTitleWidth = 18;

// A colour that is not set.
inline constexpr std::int32_t kNoColor = -1;
// The header cells' colours of the HTML layouts.
inline constexpr std::int32_t kHeaderBackColor = 0xE0E0E0;

// How an HTML value cell is drawn. Colours are 0x00BBGGRR values or kNoColor.
struct CellStyle {
    std::int32_t BackColor = kNoColor;
    std::int32_t TextColor = kNoColor;
    std::int32_t FontSize = -1;  // the font size attribute, written when 1 or more
    std::int32_t Bold = 0;
};

// Where an export's bytes go. Write answers whether every byte was written.
class ByteSink {
  public:
    virtual bool Write(const void* data, std::size_t length) = 0;

  protected:
    ~ByteSink() = default;
};

// Collects the bytes of an export and hands them to the sink in large blocks. Every hand-over
// counts: after one failed, Failed() stays true (the bytes of that block are lost) while later
// writes are still attempted.
class ExportOutput {
  public:
    static constexpr std::size_t kDefaultCapacity = 64 * 1024;  // bytes

    // capacity 0 hands every write to the sink at once.
    explicit ExportOutput(ByteSink& sink, std::size_t capacity = kDefaultCapacity);
    ExportOutput(const ExportOutput&) = delete;
    ExportOutput& operator=(const ExportOutput&) = delete;

    // The text as UTF-16 little-endian.
    void Text(std::u16string_view text);
    // The text cut at `limit` characters (never between the halves of a surrogate pair).
    void Piece(std::u16string_view text, std::size_t limit = kMaxExportPieceCount);
    void Bytes(std::string_view bytes);
    // Hands the collected bytes to the sink. True when no write so far has failed.
    bool Flush();
    bool Failed() const { return failed_; }

  private:
    void Put(const char* data, std::size_t length);

    ByteSink& sink_;
    std::size_t capacity_;
    std::string buffer_;
    bool failed_ = false;
};

// The list items an export walks: the list view's items in their current order.
class ExportItems {
  public:
    virtual int ItemCount() const = 0;
    // The row index an item carries; nothing when the item cannot be read.
    virtual std::optional<std::size_t> RowAt(int item) const = 0;
    virtual bool IsItemMarked(int item) const = 0;

  protected:
    ~ExportItems() = default;
};

// One export in progress: its output, format and columns, and the buffers it formats into.
struct ExportContext {
    ExportOutput& out;
    const ReportList& list;
    int format = 0;
    std::span<const int> columns;  // the visible columns in display order
    std::span<const ColumnDef> defs;
    std::span<const ColumnExportDef> exportDefs;
    int columnCount = 0;                   // every column, visible or not
    std::vector<std::u16string> xmlNames;  // per visible column, for XML
    std::u16string& text;                  // a column's text
    std::u16string& escaped;               // the escaped and decorated cell value
    std::u16string& line;                  // a formatted line
    std::string& ansi;                     // a comma-delimited piece in the code page
};

// What WriteRows writes: the format (1-7), clipboard mode (no byte-order mark) and whether only
// the marked items are written.
struct ExportRequest {
    int format = kExportText;
    bool clipboard = false;
    bool markedOnly = false;
};

// Writes the items' rows: the byte-order mark (UTF-16 formats outside clipboard mode), the
// document head, one row per item (skipping unreadable items and, when markedOnly, unmarked
// ones), the document end, then flushes. The visible columns are read afresh first. Returns
// true when everything was written; after a failed write no further rows are written, but the
// document end is still attempted. An unknown format writes nothing and fails; so does a
// comma-delimited export without a code page.
bool WriteRows(ReportView& view,
               const ExportItems& items,
               const ExportRequest& request,
               ByteSink& sink,
               std::size_t capacity = ExportOutput::kDefaultCapacity);

// One row in the context's format; false for an unknown format or after a failed write.
bool WriteRow(ExportContext& context, std::size_t row);

// --- the pieces of the formats ---

// The HTML escaping of values: < > " & as entities, the degree sign as &deg;, a line feed as
// <br>; appended to out.
void EscapeHtml(std::u16string_view text, std::u16string& out);
// The XML escaping of values, so that a parser gives back the text: < > " & as entities, line
// feed and carriage return as character references, and every character XML cannot carry (the
// control characters other than tab, line feed and carriage return, U+FFFE, U+FFFF and unpaired
// surrogates) as U+FFFD; appended to out.
void EscapeXml(std::u16string_view text, std::u16string& out);
// Six upper-case hexadecimal digits, red, green, blue, of a 0x00BBGGRR colour; appended.
void FormatHtmlColor(std::int32_t color, std::u16string& out);
// out = the text inside the style's font and bold tags (none for the plain style).
void DecorateCellText(const CellStyle& style, std::u16string& out, std::u16string_view text);
// An XML element name from a title: at most kMaxXmlNameCount characters, blank, '\', '/', '('
// and ')' as '_', A-Z lowered.
std::u16string MakeXmlName(std::u16string_view title);
// The header row that starts the horizontal HTML table.
void WriteHtmlHeaderRow(ExportContext& context, std::int32_t backColor, std::int32_t textColor);

// The HTML document frame of a list with a title: what its WriteHtmlHead and WriteHtmlFoot
// write.
struct HtmlFrame {
    std::u16string title;
    std::u16string charset;    // the page's character set; none when empty
    bool rightToLeft = false;  // the body is laid out right to left
    std::u16string createdBy;  // the credit line's text before the link
    std::u16string address;    // the product's web page
    std::u16string product;    // the link's text
};
void WriteHtmlFrameHead(ExportContext& context, const HtmlFrame& frame);
void WriteHtmlFrameFoot(ExportContext& context, const HtmlFrame& frame);

}  // namespace zembrin
