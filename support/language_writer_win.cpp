#include "support/language_writer_win.h"

#include "resources/resource_ids.h"
#include "support/file_win.h"
#include "support/language_format_win.h"
#include "support/text_util.h"
#include "support/text_win.h"
#include "support/utf8.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrin {
namespace {

// The first character of a resource ordinal where a text would stand.
constexpr char16_t kOrdinalMark = 0xFFFF;

// A language file larger than this is not rewritten as UTF-16.
constexpr std::size_t kLargestConvertedFile = 16 * 1024 * 1024;

// The profile functions drop the blanks around a value and one pair of matching quotes around
// it when they read it back. A value that would lose any of them is written inside quotes, so
// that it reads back exactly as it was written.
std::u16string ProfileValue(std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    auto blank = [](char16_t c) { return std::iswspace(static_cast<wint_t>(c)) || c == 0x1A; };
    const bool quoted = text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') &&
                        text.back() == text.front();
    if (blank(text.front()) || blank(text.back()) || quoted) {
        std::u16string value;
        value.reserve(text.size() + 2);
        value += u'"';
        value += text;
        value += u'"';
        return value;
    }
    return std::u16string(text);
}

// Writes key = text into the file at path unless the key already has a value. True when nothing
// failed.
bool WriteIfAbsent(const std::u16string& path,
                   std::u16string_view section,
                   std::u16string_view key,
                   std::u16string_view text) {
    const std::u16string sectionName(section);
    const std::u16string keyName(key);
    wchar_t probe[2] = {};
    if (GetPrivateProfileStringW(WidePtr(sectionName), WidePtr(keyName), L"", probe, 2,
                                 WidePtr(path)) > 0) {
        return true;
    }
    return WritePrivateProfileStringW(WidePtr(sectionName), WidePtr(keyName),
                                      WidePtr(ProfileValue(text)), WidePtr(path)) != FALSE;
}

BOOL CALLBACK CollectResourceId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) noexcept {
    if (!IS_INTRESOURCE(name)) {
        return TRUE;
    }
    try {
        reinterpret_cast<std::vector<unsigned>*>(list)->push_back(
            static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// The numbered resources of a type, in ascending order.
std::vector<unsigned> ResourceIds(HMODULE module, LPCWSTR type) {
    std::vector<unsigned> ids;
    EnumResourceNamesW(module, type, CollectResourceId, reinterpret_cast<LONG_PTR>(&ids));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::u16string WindowText(HWND window) {
    std::vector<wchar_t> buffer(kLanguageTextCount);
    const int length = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    return ToText(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

INT_PTR CALLBACK IgnoreAllMessages(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// The text of bytes in the ANSI code page when they convert there and back unchanged (no byte
// without a character, no character that would come back as another); nothing otherwise.
std::optional<std::u16string> DecodeAnsiWithoutLoss(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::nullopt;
    }
    const int length = static_cast<int>(bytes.size());
    const int count =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (count <= 0) {
        return std::nullopt;
    }
    std::vector<wchar_t> text(static_cast<std::size_t>(count));
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), length, text.data(), count);
    BOOL usedDefault = FALSE;
    const int backLength = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), count,
                                               nullptr, 0, nullptr, &usedDefault);
    if (backLength != length || usedDefault) {
        return std::nullopt;
    }
    std::string back(static_cast<std::size_t>(backLength), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), count, back.data(), backLength,
                        nullptr, &usedDefault);
    if (usedDefault || back != bytes) {
        return std::nullopt;
    }
    return ToText(text.data(), text.size());
}

// The text of a language file without a UTF-16 mark, when its encoding is certain: UTF-8 after
// the UTF-8 mark; without a mark UTF-8 when the bytes are valid UTF-8 (a translator's editor
// often saves it so), else the ANSI code page when it holds them without loss. Nothing when
// neither is certain.
std::optional<std::u16string> DecodeLanguageBytes(std::string_view bytes) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        return DecodeStrictUtf8(bytes.substr(kUtf8Mark.size()));
    }
    if (std::optional<std::u16string> text = DecodeStrictUtf8(bytes)) {
        return text;
    }
    return DecodeAnsiWithoutLoss(bytes);
}

// The profile functions write Unicode text only into a file that starts with the UTF-16LE
// byte-order mark; into any other file they write the ANSI code page, where text of other
// scripts turns into question marks. A missing or empty file therefore starts with the mark, and
// a file without a UTF-16 mark is rewritten as UTF-16LE with the same text before anything is
// written into it: written beside it and then moved over it, so that a failure leaves it as it
// was. A file whose encoding is not certain (see DecodeLanguageBytes) is left untouched, and
// nothing is written into it: converting it could lose the translator's text. False when the
// file cannot be prepared.
bool PrepareUnicodeFile(const std::u16string& path) {
    std::vector<unsigned char> bytes;
    if (FileExists(path)) {
        std::optional<std::vector<unsigned char>> read = ReadWholeFile(path, kLargestConvertedFile);
        if (!read) {
            return false;
        }
        bytes = std::move(*read);
    }
    if (bytes.empty()) {
        const FileHandle file = CreateForWrite(path);
        return file && WriteByteOrderMark(file.Get());
    }
    if (bytes.size() >= 2 &&
        ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        return true;
    }
    const std::optional<std::u16string> text = DecodeLanguageBytes(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return text && ReplaceWithUnicodeText(path, *text);
}

void WriteMenus(HMODULE module, const std::u16string& path, bool& ok) {
    for (const unsigned id : ResourceIds(module, RT_MENU)) {
        const HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(id));
        if (!menu) {
            ok = false;
            continue;
        }
        const std::u16string section = MenuSection(id);
        auto write = [&](HMENU, int, unsigned key, std::u16string_view text) {
            // The accelerator part (from the tab on) is not translated.
            ok = WriteIfAbsent(path, section, NumberKey(key), text.substr(0, text.find(u'\t'))) &&
                 ok;
        };
        unsigned counter = 0;
        WalkMenu(menu, true, counter, write);
        DestroyMenu(menu);
    }
}

void WriteDialogs(HMODULE module, const std::u16string& path, bool& ok) {
    // The dialogs may hold any common control.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    for (const unsigned id : ResourceIds(module, RT_DIALOG)) {
        if (id == IDD_CRASH) {
            continue;
        }
        const HWND dialog =
            CreateDialogParamW(module, MAKEINTRESOURCEW(id), nullptr, IgnoreAllMessages, 0);
        if (!dialog) {
            ok = false;
            continue;
        }
        const std::u16string section = DialogSection(id);
        const std::u16string caption = WindowText(dialog);
        if (!caption.empty()) {
            ok = WriteIfAbsent(path, section, kCaptionKey, caption) && ok;
        }
        for (const HWND child : Descendants(dialog)) {
            const int controlId = GetDlgCtrlID(child);
            if (controlId <= 0) {
                continue;
            }
            // A control that shows a resource (an icon, a bitmap) keeps the resource's ordinal,
            // U+FFFF and a number, as its window text: that is no text.
            const std::u16string text = WindowText(child);
            if (text.empty() || text.front() == kOrdinalMark) {
                continue;
            }
            wchar_t className[64] = {};
            GetClassNameW(child, className, 64);
            if (EqualsNoCase(AsText(className), u"sysdatetimepick32")) {
                continue;
            }
            ok = WriteIfAbsent(path, section, NumberKey(controlId), text) && ok;
        }
        DestroyWindow(dialog);
    }
}

void WriteStrings(HMODULE module, const std::u16string& path, bool& ok) {
    // A string table resource holds the strings (block - 1) * 16 to (block - 1) * 16 + 15.
    std::vector<wchar_t> text(kLanguageTextCount);
    for (const unsigned block : ResourceIds(module, RT_STRING)) {
        for (unsigned index = 0; index < 16; ++index) {
            const unsigned id = (block - 1) * 16 + index;
            const std::size_t length = LoadBuiltInString(module, id, text.data(), text.size());
            if (length > 0) {
                ok = WriteIfAbsent(path, kStringsSection, NumberKey(id),
                                   ToText(text.data(), length)) &&
                     ok;
            }
        }
    }
}

}  // namespace

bool SaveLanguageTemplate(HMODULE module, const std::u16string& path) {
    if (path.empty()) {
        return false;
    }
    if (module == nullptr) {
        module = GetModuleHandleW(nullptr);
    }
    // A file that cannot be made UTF-16 is not written into: the writes would turn its text and
    // the template's into the ANSI code page's question marks.
    if (!PrepareUnicodeFile(path)) {
        return false;
    }
    bool ok = true;
    for (const std::u16string_view key : {u"TranslatorName", u"TranslatorURL", u"Version"}) {
        ok = WriteIfAbsent(path, kGeneralSection, key, u"") && ok;
    }
    WriteMenus(module, path, ok);
    WriteDialogs(module, path, ok);
    WriteStrings(module, path, ok);
    return ok;
}

}  // namespace zembrin
