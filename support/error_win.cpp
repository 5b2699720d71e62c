#include "support/error_win.h"

#include "support/system_win.h"
#include "support/text_util.h"
#include "support/text_win.h"

namespace zembrin {

namespace {

// netmsg.dll as a data-only module, loaded on the first lookup in its range and kept; null when
// the system folder has none.
HMODULE NetworkMessageModule() {
    static const HMODULE module = LoadSystemDataFile(L"netmsg.dll");
    return module;
}

}  // namespace

std::u16string FormatErrorText(DWORD code) {
    return FormatErrorText(code, IsNetworkMessageCode(code) ? NetworkMessageModule() : nullptr);
}

std::u16string FormatErrorText(DWORD code, HMODULE networkMessages) {
    // No insert values are ever supplied: without FORMAT_MESSAGE_IGNORE_INSERTS a text with %1
    // would make the system read arguments that do not exist.
    DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE module = IsNetworkMessageCode(code) ? networkMessages : nullptr;
    if (module) {
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
    }
    wchar_t* message = nullptr;
    const DWORD count =
        FormatMessageW(flags, module, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                       reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::u16string text;
    if (count > 0 && message) {
        text = ToText(message, count < kMaxErrorMessageLength ? count : kMaxErrorMessageLength);
    }
    if (message) {
        LocalFree(message);
    }
    if (text.empty()) {
        text = kUnknownErrorText;
    }
    return text;
}

std::u16string ErrorMessageText(DWORD code) {
    if (code == 0) {
        code = GetLastError();
    }
    return FormatErrorMessage(static_cast<int>(code), FormatErrorText(code));
}

void ShowErrorMessage(DWORD code, HWND owner) {
    const std::u16string text = ErrorMessageText(code);
    MessageBoxW(owner, WidePtr(text), L"Error", MB_ICONEXCLAMATION | MB_OK);
}

}  // namespace zembrin
