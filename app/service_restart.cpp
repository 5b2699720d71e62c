#include "app/service_restart.h"

#include "support/text_util.h"

namespace zembrin {

std::u16string_view WirelessServiceName(bool vistaOrLater) {
    return vistaOrLater ? kWlanServiceName : kWzcServiceName;
}

std::u16string ComposeRestartFailure(std::u16string_view format,
                                     std::int32_t code,
                                     std::u16string_view errorText) {
    std::u16string text = FillNumberAndText(format, code, errorText);
    if (text.size() > kMaxRestartFailureLength) {
        text.resize(kMaxRestartFailureLength);
    }
    return text;
}

}  // namespace zembrin
