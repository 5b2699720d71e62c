#include "app/service_restart.h"

#include "support/text_util.h"

namespace zembrin {

std::u16string_view WirelessServiceName(bool vistaOrLater) {
    return vistaOrLater ? kWlanServiceName : kWzcServiceName;
}

std::u16string ComposeRestartFailure(std::u16string_view format,
                                     std::int32_t code,
                                     std::u16string_view errorText) {
    std::u16string text;
    bool numberFilled = false;
    bool textFilled = false;
    for (std::size_t i = 0; i < format.size() && text.size() < kMaxRestartFailureLength; ++i) {
        const char16_t c = format[i];
        if (c == u'%' && i + 1 < format.size()) {
            const char16_t next = format[i + 1];
            if (next == u'%') {
                text.push_back(u'%');
                ++i;
                continue;
            }
            if (!numberFilled && (next == u'd' || next == u'u' || next == u'i')) {
                AppendDecimal(text, code);
                numberFilled = true;
                ++i;
                continue;
            }
            if (!textFilled && next == u's') {
                text += errorText;
                textFilled = true;
                ++i;
                continue;
            }
        }
        text.push_back(c);
    }
    if (text.size() > kMaxRestartFailureLength) {
        text.resize(kMaxRestartFailureLength);
    }
    return text;
}

}  // namespace zembrin
