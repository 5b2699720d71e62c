#include "report/export.h"

#include <algorithm>
#include <array>

#include "support/color.h"
#include "support/text_util.h"

namespace zembrin {

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";
constexpr std::u16string_view kTextRule =
    u"==================================================\r\n";  // kTextRuleCount "=" and a line end
constexpr std::u16string_view kHtmlTableStart = u"<table border=\"1\" cellpadding=\"5\">";

// The base palette of the HTML value cells: white.
constexpr std::array<std::uint32_t, 1> kBasePalette = {0xFFFFFF};

static_assert(kTextRule.size() == kTextRuleCount + kLineEnd.size());

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// How many characters of text fit in limit without parting a surrogate pair.
std::size_t FittingCount(std::u16string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    std::size_t count = limit;
    if (count > 0 && IsHighSurrogate(text[count - 1]) && IsLowSurrogate(text[count])) {
        --count;
    }
    return count;
}

std::u16string_view Cut(std::u16string_view text, std::size_t limit) {
    return text.substr(0, FittingCount(text, limit));
}

// The text of a column as the list shows it (at most kMaxColumnTextCount characters).
std::u16string_view CellText(ExportContext& context, const ReportRow& row, int column) {
    const std::u16string_view text =
        row.GetColumnText(column, context.list.GetPlatform(), context.text);
    return Cut(text, kMaxColumnTextCount);
}

const ColumnDef* DefOf(const ExportContext& context, int column) {
    const auto index = static_cast<std::size_t>(column);
    return index < context.defs.size() ? &context.defs[index] : nullptr;
}

const ColumnExportDef* ExportDefOf(const ExportContext& context, int column) {
    const auto index = static_cast<std::size_t>(column);
    return index < context.exportDefs.size() ? &context.exportDefs[index] : nullptr;
}

std::u16string_view TitleOf(const ExportContext& context, int column) {
    const ColumnDef* def = DefOf(context, column);
    return def != nullptr ? std::u16string_view(def->Title) : std::u16string_view();
}

bool NoWrapOf(const ExportContext& context, int column) {
    const ColumnExportDef* def = ExportDefOf(context, column);
    return def != nullptr && def->NoWrap != 0;
}

std::u16string_view HeaderWidthOf(const ExportContext& context, int column) {
    const ColumnExportDef* def = ExportDefOf(context, column);
    if (def == nullptr) {
        return {};
    }
    const auto end = std::find(def->HeaderWidth.begin(), def->HeaderWidth.end(), u'\0');
    return std::u16string_view(def->HeaderWidth.data(),
                               static_cast<std::size_t>(end - def->HeaderWidth.begin()));
}

void AppendPadded(std::u16string& out, std::u16string_view text, std::size_t width) {
    out.append(text);
    if (text.size() < width) {
        out.append(width - text.size(), u' ');
    }
}

// The decorated value appended to out (see DecorateCellText).
void AppendDecorated(const CellStyle& style, std::u16string_view text, std::u16string& out) {
    const bool font = style.TextColor != kNoColor || style.FontSize >= 1;
    if (font) {
        out.append(u"<font");
        if (style.FontSize >= 1) {
            out.append(u" size=\"");
            AppendDecimal(out, style.FontSize);
            out.push_back(u'"');
        }
        if (style.TextColor != kNoColor) {
            out.append(u" color=\"#");
            FormatHtmlColor(style.TextColor, out);
            out.push_back(u'"');
        }
        out.push_back(u'>');
    }
    if (style.Bold != 0) {
        out.append(u"<b>");
    }
    out.append(text);
    if (style.Bold != 0) {
        out.append(u"</b>");
    }
    if (font) {
        out.append(u"</font>");
    }
}

// The HTML value of a cell into context.escaped: the escaped text after the list's filter, with
// "&nbsp;" after an empty text or one that starts with a blank.
void EscapeCell(ExportContext& context, const ReportRow& row, int column) {
    const std::u16string_view text = CellText(context, row, column);
    context.escaped.clear();
    EscapeHtml(text, context.escaped);
    context.list.FilterCellHtml(context.escaped, row, column);
    context.escaped.resize(FittingCount(context.escaped, kMaxExportPieceCount));
    if (context.escaped.empty() || context.escaped.front() == u' ') {
        context.escaped.append(u"&nbsp;");
    }
}

void WriteTextRow(ExportContext& context, const ReportRow& row) {
    ExportOutput& out = context.out;
    out.Text(kTextRule);
    for (int column : context.columns) {
        std::u16string& line = context.line;
        line.clear();
        AppendPadded(line, TitleOf(context, column), kTextTitleWidth);
        line.append(u": ");
        line.append(CellText(context, row, column));
        line.append(kLineEnd);
        out.Piece(line);
    }
    out.Text(kTextRule);
    out.Text(kLineEnd);
}

void WriteTabDelimitedRow(ExportContext& context, const ReportRow& row) {
    for (int column : context.columns) {
        context.out.Text(CellText(context, row, column));
        context.out.Text(u"\t");
    }
    context.out.Text(kLineEnd);
}

void WriteTabularRow(ExportContext& context, const ReportRow& row) {
    for (int column : context.columns) {
        const ColumnExportDef* def = ExportDefOf(context, column);
        const std::size_t width =
            def != nullptr && def->TextWidth > 0 ? static_cast<std::size_t>(def->TextWidth) : 0;
        std::u16string& line = context.line;
        line.clear();
        // Exactly `width` characters: cut or padded with blanks (a surrogate pair that would be
        // parted is left out whole and its place padded).
        AppendPadded(line, Cut(CellText(context, row, column), width), width);
        line.push_back(u' ');
        context.out.Piece(line);
    }
    context.out.Text(kLineEnd);
}

void WriteHtmlHorizontalRow(ExportContext& context, const ReportRow& row) {
    context.out.Text(u"<tr>");
    int displayIndex = 0;
    for (int column : context.columns) {
        CellStyle style;
        context.list.GetCellStyle(context.format, displayIndex++, row, context.columnCount, style);
        EscapeCell(context, row, column);
        std::u16string& line = context.line;
        line.assign(u"<td bgcolor=#");
        FormatHtmlColor(style.BackColor, line);
        line.append(NoWrapOf(context, column) ? u" nowrap>" : u">");
        AppendDecorated(style, context.escaped, line);
        context.out.Piece(line);
    }
    context.out.Text(kLineEnd);
}

void WriteHtmlVerticalRow(ExportContext& context, const ReportRow& row) {
    context.out.Text(kHtmlTableStart);
    context.out.Text(kLineEnd);
    const std::int32_t headerBack = context.list.GetHeaderBackColor();
    const std::int32_t headerText = context.list.GetHeaderTextColor();
    int displayIndex = 0;
    for (int column : context.columns) {
        CellStyle style;
        context.list.GetCellStyle(context.format, displayIndex++, row, context.columnCount, style);
        EscapeCell(context, row, column);
        std::u16string& line = context.line;
        line.assign(u"<tr><td");
        if (headerBack != kNoColor) {
            std::u16string attribute = u" bgcolor=\"";
            FormatHtmlColor(headerBack, attribute);
            attribute.push_back(u'"');
            line.append(Cut(attribute, kMaxHeaderColorAttributeCount));
        }
        line.append(u" nowrap><b>");
        if (headerText != kNoColor) {
            line.append(u"<font color=\"");
            FormatHtmlColor(headerText, line);
            line.append(u"\">");
            line.append(TitleOf(context, column));
            line.append(u"</font>");
        } else {
            line.append(TitleOf(context, column));
        }
        line.append(u"</b><td bgcolor=#");
        FormatHtmlColor(style.BackColor, line);
        if (NoWrapOf(context, column)) {
            line.append(u" nowrap");
        }
        line.push_back(u'>');
        AppendDecorated(style, context.escaped, line);
        line.append(kLineEnd);
        context.out.Piece(line);
    }
    context.out.Text(u"</table><p>");
    context.out.Text(kLineEnd);
}

void WriteXmlRow(ExportContext& context, const ReportRow& row) {
    context.out.Text(u"<item>\r\n");
    std::size_t index = 0;
    for (int column : context.columns) {
        const std::u16string& name = context.xmlNames[index++];
        std::u16string& line = context.line;
        line.assign(u"<");
        line.append(name);
        line.push_back(u'>');
        EscapeXml(CellText(context, row, column), line);
        line.append(u"</");
        line.append(name);
        line.append(u">\r\n");
        context.out.Piece(line);
    }
    context.out.Text(u"</item>\r\n");
}

// A comma-delimited field: the text, between double quotes with its double quotes doubled when
// it holds a comma, a double quote or a line break (a reader then keeps one record per row).
void AppendCsvField(std::u16string_view text, std::u16string& out) {
    if (text.find_first_of(u",\"\r\n") == std::u16string_view::npos) {
        out.append(text);
        return;
    }
    out.push_back(u'"');
    for (char16_t c : text) {
        out.push_back(c);
        if (c == u'"') {
            out.push_back(u'"');
        }
    }
    out.push_back(u'"');
}

void WriteCommaDelimitedRow(ExportContext& context, const ReportRow& row) {
    const CodePage* codePage = context.list.GetPlatform().codePage;
    std::size_t left = context.columns.size();
    for (int column : context.columns) {
        context.line.clear();
        AppendCsvField(CellText(context, row, column), context.line);
        codePage->TextToAnsi(context.line, kMaxAnsiPieceLength, context.ansi);
        context.out.Bytes(context.ansi);
        // The separators are ASCII, the same bytes in every ANSI code page.
        if (--left > 0) {
            context.out.Bytes(",");
        }
    }
    context.out.Bytes("\r\n");
}

}  // namespace

// --- output ---

ExportOutput::ExportOutput(ByteSink& sink, std::size_t capacity)
    : sink_(sink), capacity_(capacity) {
    buffer_.reserve(capacity_);
}

void ExportOutput::Put(const char* data, std::size_t length) {
    if (length == 0) {
        return;
    }
    if (buffer_.size() + length > capacity_) {
        Flush();
        if (length > capacity_) {
            failed_ = !sink_.Write(data, length) || failed_;
            return;
        }
    }
    buffer_.append(data, length);
}

void ExportOutput::Text(std::u16string_view text) {
    const std::size_t length = text.size() * 2;
    if (length == 0) {
        return;
    }
    if (buffer_.size() + length > capacity_) {
        Flush();
    }
    if (length > capacity_) {
        std::string bytes(length, '\0');
        char* at = bytes.data();
        for (char16_t c : text) {
            *at++ = static_cast<char>(c & 0xFF);
            *at++ = static_cast<char>(c >> 8);
        }
        Put(bytes.data(), bytes.size());
        return;
    }
    const std::size_t start = buffer_.size();
    buffer_.resize(start + length);
    char* at = buffer_.data() + start;
    for (char16_t c : text) {
        *at++ = static_cast<char>(c & 0xFF);
        *at++ = static_cast<char>(c >> 8);
    }
}

void ExportOutput::Piece(std::u16string_view text, std::size_t limit) {
    Text(Cut(text, limit));
}

void ExportOutput::Bytes(std::string_view bytes) {
    Put(bytes.data(), bytes.size());
}

bool ExportOutput::Flush() {
    if (!buffer_.empty()) {
        if (!sink_.Write(buffer_.data(), buffer_.size())) {
            failed_ = true;
        }
        buffer_.clear();
    }
    return !failed_;
}

// --- the pieces ---

void EscapeHtml(std::u16string_view text, std::u16string& out) {
    for (char16_t c : text) {
        switch (c) {
            case u'<':
                out.append(u"&lt;");
                break;
            case u'>':
                out.append(u"&gt;");
                break;
            case u'"':
                out.append(u"&quot;");
                break;
            case u'\u00B0':
                out.append(u"&deg;");
                break;
            case u'&':
                out.append(u"&amp;");
                break;
            case u'\n':
                out.append(u"<br>");
                break;
            default:
                out.push_back(c);
                break;
        }
    }
}

void EscapeXml(std::u16string_view text, std::u16string& out) {
    constexpr char16_t kReplacement = u'\uFFFD';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        switch (c) {
            case u'<':
                out.append(u"&lt;");
                continue;
            case u'>':
                out.append(u"&gt;");
                continue;
            case u'"':
                out.append(u"&quot;");
                continue;
            case u'&':
                out.append(u"&amp;");
                continue;
            case u'\n':
                out.append(u"&#10;");
                continue;
            case u'\r':
                out.append(u"&#13;");
                continue;
            case u'\t':
                out.push_back(c);
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
            out.push_back(kReplacement);
        } else if (IsHighSurrogate(c)) {
            if (i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
                out.push_back(c);
                out.push_back(text[++i]);
            } else {
                out.push_back(kReplacement);
            }
        } else if (IsLowSurrogate(c)) {
            out.push_back(kReplacement);
        } else {
            out.push_back(c);
        }
    }
}

void FormatHtmlColor(std::int32_t color, std::u16string& out) {
    constexpr std::u16string_view kDigits = u"0123456789ABCDEF";
    const auto value = static_cast<std::uint32_t>(color);
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t component = (value >> shift) & 0xFF;
        out.push_back(kDigits[component >> 4]);
        out.push_back(kDigits[component & 0xF]);
    }
}

void DecorateCellText(const CellStyle& style, std::u16string& out, std::u16string_view text) {
    out.clear();
    AppendDecorated(style, text, out);
    out.resize(FittingCount(out, kMaxExportPieceCount));
}

std::u16string MakeXmlName(std::u16string_view title) {
    std::u16string name(Cut(title, kMaxXmlNameCount));
    for (char16_t c : std::u16string_view(u" \\/()")) {
        std::replace(name.begin(), name.end(), c, u'_');
    }
    for (char16_t& c : name) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return name;
}

void WriteHtmlHeaderRow(ExportContext& context, std::int32_t backColor, std::int32_t textColor) {
    std::u16string attribute;
    if (backColor != kNoColor) {
        attribute.assign(u" bgcolor=\"");
        FormatHtmlColor(backColor, attribute);
        attribute.push_back(u'"');
    }
    std::u16string open;
    std::u16string_view close;
    if (textColor != kNoColor) {
        open.assign(u"<font color=\"");
        FormatHtmlColor(textColor, open);
        open.append(u"\">");
        close = u"</font>";
    }
    std::u16string& line = context.line;
    line.assign(kHtmlTableStart);
    line.append(u"<tr");
    line.append(Cut(attribute, kMaxAttributeCount));
    line.append(u">\r\n");
    context.out.Piece(line);
    for (int column : context.columns) {
        line.assign(u"<th");
        const std::u16string_view width = HeaderWidthOf(context, column);
        if (!width.empty()) {
            line.append(u" width=\"");
            line.append(width);
            line.push_back(u'"');
        }
        line.push_back(u'>');
        line.append(Cut(open, kMaxAttributeCount));
        line.append(TitleOf(context, column));
        line.append(close);
        line.append(kLineEnd);
        context.out.Piece(line);
    }
}

void WriteHtmlFrameHead(ExportContext& context, const HtmlFrame& frame) {
    ExportOutput& out = context.out;
    out.Text(u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n");
    std::u16string meta;
    if (!frame.charset.empty()) {
        meta.assign(u"<meta http-equiv='content-type' content='text/html;charset=");
        meta.append(frame.charset);
        meta.append(u"'>");
        meta.resize(FittingCount(meta, kMaxHtmlMetaCount));
    }
    std::u16string& line = context.line;
    line.assign(u"<html><head>");
    line.append(meta);
    line.append(u"<title>");
    line.append(frame.title);
    line.append(u"</title></head>\r\n<body>\r\n");
    if (frame.rightToLeft) {
        line.append(u"<table dir=\"rtl\"><tr><td>\r\n");
    }
    line.append(u" <h3>");
    line.append(frame.title);
    line.append(u"</h3>\r\n");
    out.Piece(line, kMaxHtmlTitleLineCount);
    line.assign(u"<br><h4>");
    line.append(frame.createdBy);
    line.append(u" <a href=\"");
    line.append(frame.address);
    line.append(u"\" target=\"newwin\">");
    line.append(frame.product);
    line.append(u"</a></h4><p>");
    out.Piece(line, kMaxHtmlCreditCount);
    if (context.format == kExportHtmlHorizontal) {
        WriteHtmlHeaderRow(context, context.list.GetHeaderBackColor(),
                           context.list.GetHeaderTextColor());
    }
}

void WriteHtmlFrameFoot(ExportContext& context, const HtmlFrame& frame) {
    if (context.format == kExportHtmlHorizontal) {
        context.out.Text(u"</table>\r\n");
    }
    if (frame.rightToLeft) {
        context.out.Text(u"</table>");
    }
    context.out.Text(u"\r\n</body></html>");
}

// --- rows ---

bool WriteRow(ExportContext& context, std::size_t row) {
    const ReportRow& record = context.list.RowByIndex(row);
    switch (context.format) {
        case kExportText:
            WriteTextRow(context, record);
            break;
        case kExportTabDelimited:
            WriteTabDelimitedRow(context, record);
            break;
        case kExportTabular:
            WriteTabularRow(context, record);
            break;
        case kExportHtmlHorizontal:
            WriteHtmlHorizontalRow(context, record);
            break;
        case kExportHtmlVertical:
            WriteHtmlVerticalRow(context, record);
            break;
        case kExportXml:
            WriteXmlRow(context, record);
            break;
        case kExportCommaDelimited:
            if (context.list.GetPlatform().codePage == nullptr) {
                return false;
            }
            WriteCommaDelimitedRow(context, record);
            break;
        default:
            return false;
    }
    return !context.out.Failed();
}

bool WriteRows(ReportView& view,
               const ExportItems& items,
               const ExportRequest& request,
               ByteSink& sink,
               std::size_t capacity) {
    const ReportList& list = view.List();
    const int format = request.format;
    if (!IsExportFormat(format) ||
        (format == kExportCommaDelimited && list.GetPlatform().codePage == nullptr)) {
        return false;
    }
    view.ComputeVisibleColumns();
    ExportOutput out(sink, capacity);
    std::string ansi;
    ExportContext context{.out = out,
                          .list = list,
                          .format = format,
                          .columns = view.VisibleColumns(),
                          .defs = view.ColumnDefs(),
                          .exportDefs = view.ColumnExportDefs(),
                          .columnCount = view.ColumnCount(),
                          .xmlNames = {},
                          .text = view.WorkBuffer(0),
                          .escaped = view.WorkBuffer(1),
                          .line = view.WorkBuffer(2),
                          .ansi = ansi};
    if (format == kExportXml) {
        context.xmlNames.reserve(context.columns.size());
        for (int column : context.columns) {
            const ColumnExportDef* def = ExportDefOf(context, column);
            context.xmlNames.push_back(MakeXmlName(def != nullptr ? def->TagTitle : u""));
        }
    }

    if (!request.clipboard && format != kExportCommaDelimited) {
        out.Bytes("\xFF\xFE");
    }
    if (format == kExportHtmlHorizontal || format == kExportHtmlVertical) {
        list.WriteHtmlHead(context);
    } else if (format == kExportXml) {
        list.WriteXmlHead(context);
    }

    bool written = !out.Failed();
    const int count = items.ItemCount();
    for (int item = 0; written && item < count; ++item) {
        if (request.markedOnly && !items.IsItemMarked(item)) {
            continue;
        }
        const std::optional<std::size_t> row = items.RowAt(item);
        if (!row || *row >= list.RowCount()) {
            continue;
        }
        written = WriteRow(context, *row);
    }

    if (format == kExportHtmlHorizontal || format == kExportHtmlVertical) {
        list.WriteHtmlFoot(context);
    } else if (format == kExportXml) {
        list.WriteXmlFoot(context);
    }
    return out.Flush() && written;
}

// --- the list's hooks ---

std::int32_t ReportList::GetHeaderBackColor() const {
    return kHeaderBackColor;
}

std::int32_t ReportList::GetHeaderTextColor() const {
    return kNoColor;
}

std::u16string ReportList::GetXmlRootName() const {
    if (TitleId() == 0) {
        return GetTitle();
    }
    const TextSource* text = GetPlatform().text;
    return text != nullptr ? text->LoadText(TitleId() + kBuiltInText) : std::u16string();
}

void ReportList::WriteXmlHead(ExportContext& context) const {
    context.out.Text(u"<?xml version=\"1.0\" ?>\r\n");
    std::u16string& line = context.line;
    line.assign(u"<");
    line.append(MakeXmlName(GetXmlRootName()));
    line.append(u">\r\n");
    context.out.Piece(line);
}

void ReportList::WriteXmlFoot(ExportContext& context) const {
    std::u16string& line = context.line;
    line.assign(u"</");
    line.append(MakeXmlName(GetXmlRootName()));
    line.append(u">\r\n");
    context.out.Piece(line);
}

void ReportList::WriteHtmlHead(ExportContext&) const {}

void ReportList::WriteHtmlFoot(ExportContext&) const {}

void ReportList::GetCellStyle(int format,
                              int displayIndex,
                              const ReportRow&,
                              int columnCount,
                              CellStyle& style) const {
    style.BackColor = static_cast<std::int32_t>(
        InterpolateColor(GetCellColorTable(format), displayIndex, columnCount - 1));
    style.TextColor = kNoColor;
    style.FontSize = -1;
}

std::span<const std::uint32_t> ReportList::GetCellColorTable(int) const {
    return kBasePalette;
}

void ReportList::FilterCellHtml(std::u16string&, const ReportRow&, int) const {}

}  // namespace zembrin
