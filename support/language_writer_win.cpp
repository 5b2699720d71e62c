#include "support/language_writer_win.h"

#include "resources/resource_ids.h"
#include "support/file_win.h"
#include "support/language_format_win.h"
#include "support/text_util.h"
#include "support/text_win.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <optional>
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

// The text of bytes in a code page; nothing when they do not convert.
std::optional<std::u16string> DecodeBytes(UINT codePage, const unsigned char* bytes, int length) {
    const auto* data = reinterpret_cast<const char*>(bytes);
    const int count = MultiByteToWideChar(codePage, 0, data, length, nullptr, 0);
    if (count <= 0) {
        return std::nullopt;
    }
    std::vector<wchar_t> text(static_cast<std::size_t>(count));
    MultiByteToWideChar(codePage, 0, data, length, text.data(), count);
    return ToText(text.data(), text.size());
}

// The profile functions write Unicode text only into a file that starts with the UTF-16LE
// byte-order mark; into any other file they write the ANSI code page, where text of other
// scripts turns into question marks. A missing or empty file therefore starts with the mark, and
// a file without a UTF-16 mark (ANSI, or UTF-8 with its mark) is rewritten as UTF-16LE with the
// same text before anything is written into it. False when the file cannot be prepared.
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
    if (bytes.size() < 2) {
        return true;
    }
    if ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)) {
        return true;
    }
    UINT codePage = CP_ACP;
    std::size_t start = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        codePage = CP_UTF8;
        start = 3;
    }
    std::u16string text;
    if (bytes.size() > start) {
        std::optional<std::u16string> decoded =
            DecodeBytes(codePage, bytes.data() + start, static_cast<int>(bytes.size() - start));
        if (!decoded) {
            return false;
        }
        text = std::move(*decoded);
    }
    return ReplaceWithUnicodeText(path, text);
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
    bool ok = PrepareUnicodeFile(path);
    for (const std::u16string_view key : {u"TranslatorName", u"TranslatorURL", u"Version"}) {
        ok = WriteIfAbsent(path, kGeneralSection, key, u"") && ok;
    }
    WriteMenus(module, path, ok);
    WriteDialogs(module, path, ok);
    WriteStrings(module, path, ok);
    return ok;
}

}  // namespace zembrin
