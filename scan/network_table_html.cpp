// The network table's HTML document frame around its exported rows.
#include <utility>

#include "report/export.h"
#include "resources/resource_ids.h"
#include "scan/network_table.h"

namespace zembrin {

namespace {

HtmlFrame MakeFrame(const NetworkTable& table, const std::u16string& charset, bool rightToLeft) {
    const TextSource* text = table.GetPlatform().text;
    HtmlFrame frame;
    frame.title = table.GetTitle();
    frame.charset = charset;
    frame.rightToLeft = rightToLeft;
    frame.createdBy = text != nullptr ? text->LoadText(IDS_CREATED_BY) : std::u16string();
    frame.address = kProductAddress;
    frame.product = kProductName;
    return frame;
}

}  // namespace

void NetworkTable::SetHtmlLanguage(std::u16string charset, bool rightToLeft) {
    htmlCharset_ = std::move(charset);
    htmlRightToLeft_ = rightToLeft;
}

void NetworkTable::WriteHtmlHead(ExportContext& context) const {
    WriteHtmlFrameHead(context, MakeFrame(*this, htmlCharset_, htmlRightToLeft_));
}

void NetworkTable::WriteHtmlFoot(ExportContext& context) const {
    WriteHtmlFrameFoot(context, MakeFrame(*this, htmlCharset_, htmlRightToLeft_));
}

}  // namespace zembrin
