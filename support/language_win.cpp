#include "support/language_win.h"

#include "support/file_win.h"
#include "support/text_util.h"
#include "support/window_util_win.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <cwctype>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace zembrin {
namespace {

constexpr char16_t kEmptyText[] = u"";

// Keys of the submenu items: the top level by position, deeper ones by a running counter.
constexpr unsigned kTopLevelSubmenuKey = 70001;
constexpr unsigned kDeeperSubmenuKey = 71001;

// The first character of a resource ordinal where a text would stand.
constexpr wchar_t kOrdinalMark = 0xFFFF;

// The largest string identifier a string table can hold.
constexpr unsigned kLastStringId = 0xFFFF;

// A language file larger than this is not rewritten as UTF-16.
constexpr LONGLONG kLargestConvertedFile = 16 * 1024 * 1024;

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::u16string ToText(std::wstring_view text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

std::wstring Decimal(long long value) {
    std::u16string text;
    AppendDecimal(text, value);
    return std::wstring(text.begin(), text.end());
}

bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
    auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](wchar_t x, wchar_t y) { return lower(x) == lower(y); });
}

// The value of a key, at most maxLength characters; empty when the key is missing.
std::wstring ReadValue(const std::u16string& path,
                       const std::wstring& section,
                       const std::wstring& key,
                       std::size_t maxLength) {
    std::vector<wchar_t> buffer(maxLength + 1);
    DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer.data(),
                                            static_cast<DWORD>(buffer.size()), Wide(path));
    return std::wstring(buffer.data(), length);
}

// The profile functions drop the blanks around a value and one pair of matching quotes around
// it when they read it back. A value that would lose any of them is written inside quotes, so
// that it reads back exactly as it was written.
std::wstring ProfileValue(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    auto blank = [](wchar_t c) { return std::iswspace(c) || c == 0x1A; };
    bool quoted = text.size() >= 2 && (text.front() == L'"' || text.front() == L'\'') &&
                  text.back() == text.front();
    if (blank(text.front()) || blank(text.back()) || quoted) {
        std::wstring value;
        value.reserve(text.size() + 2);
        value += L'"';
        value += text;
        value += L'"';
        return value;
    }
    return std::wstring(text);
}

// Writes key = text unless the key already has a value. True when nothing failed.
bool WriteIfAbsent(const std::u16string& path,
                   const std::wstring& section,
                   const std::wstring& key,
                   std::wstring_view text) {
    wchar_t probe[2] = {};
    if (GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", probe, 2, Wide(path)) > 0) {
        return true;
    }
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), ProfileValue(text).c_str(),
                                      Wide(path)) != FALSE;
}

// The built-in string id in buffer (at most capacity - 1 characters); its length, 0 when it
// does not exist. Identifiers above 0xFFFF do not exist: the system would read them modulo
// 0x10000 and give another string.
std::size_t LoadBuiltInString(HMODULE module, unsigned id, wchar_t* buffer, std::size_t capacity) {
    buffer[0] = L'\0';
    if (id > kLastStringId) {
        return 0;
    }
    int length = LoadStringW(module, id, buffer, static_cast<int>(capacity));
    if (length <= 0) {
        buffer[0] = L'\0';
        return 0;
    }
    return static_cast<std::size_t>(length);
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) noexcept {
    try {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// Every descendant of a window in the system's enumeration order (depth first, each child in
// z-order, which for a dialog is the order of its template).
std::vector<HWND> Descendants(HWND window) {
    std::vector<HWND> list;
    EnumChildWindows(window, CollectWindow, reinterpret_cast<LPARAM>(&list));
    return list;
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

std::wstring WindowText(HWND window) {
    std::vector<wchar_t> buffer(LanguageFile::kTextCount);
    int length = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

// Walks a menu's items in the language file's order and numbering: visit(menu, position, key,
// text) runs for every item with text, before the items of its submenu. counter numbers the
// submenus below the top level.
template <class Visit>
void WalkMenu(HMENU menu, bool topLevel, unsigned& counter, Visit& visit) {
    int count = GetMenuItemCount(menu);
    std::vector<wchar_t> buffer(LanguageFile::kTextCount);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING | MIIM_ID | MIIM_SUBMENU;
        buffer[0] = L'\0';
        info.dwTypeData = buffer.data();
        info.cch = static_cast<UINT>(buffer.size());
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) {
            continue;
        }
        std::wstring_view text(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
        if (!text.empty()) {
            unsigned key = info.wID;
            if (info.hSubMenu) {
                key = topLevel ? kTopLevelSubmenuKey + static_cast<unsigned>(position)
                               : kDeeperSubmenuKey + counter++;
            }
            visit(menu, position, key, text);
        }
        if (info.hSubMenu) {
            WalkMenu(info.hSubMenu, false, counter, visit);
        }
    }
}

INT_PTR CALLBACK IgnoreAllMessages(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

std::vector<char> ReadWholeFile(HANDLE file, bool& ok) {
    ok = false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart > kLargestConvertedFile) {
        return {};
    }
    std::vector<char> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size())) {
        return {};
    }
    ok = true;
    return bytes;
}

bool WriteAll(HANDLE file, const void* data, std::size_t length) {
    DWORD written = 0;
    return WriteFile(file, data, static_cast<DWORD>(length), &written, nullptr) &&
           written == length;
}

// The profile functions write Unicode text only into a file that starts with the UTF-16LE
// byte-order mark; into any other file they write the ANSI code page, where text of other
// scripts turns into question marks. A missing or empty file therefore starts with the mark, and
// a file without a UTF-16 mark (ANSI, or UTF-8 with its mark) is rewritten as UTF-16LE with the
// same text before anything is written into it. False when the file cannot be prepared.
bool PrepareUnicodeFile(const std::u16string& path) {
    HANDLE file = CreateFileW(Wide(path), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = false;
    std::vector<char> bytes = ReadWholeFile(file, ok);
    if (ok && bytes.empty()) {
        static constexpr unsigned char kMark[] = {0xFF, 0xFE};
        ok = WriteAll(file, kMark, sizeof kMark);
    }
    CloseHandle(file);
    if (!ok || bytes.size() < 2) {
        return ok;
    }
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF)) {
        return true;
    }
    UINT codePage = CP_ACP;
    std::size_t start = 0;
    if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        codePage = CP_UTF8;
        start = 3;
    }
    std::wstring text;
    if (bytes.size() > start) {
        int count = MultiByteToWideChar(codePage, 0, bytes.data() + start,
                                        static_cast<int>(bytes.size() - start), nullptr, 0);
        if (count <= 0) {
            return false;
        }
        text.resize(static_cast<std::size_t>(count));
        MultiByteToWideChar(codePage, 0, bytes.data() + start,
                            static_cast<int>(bytes.size() - start), text.data(), count);
    }
    text.insert(text.begin(), wchar_t(0xFEFF));
    // Written beside the file first, so that a failed write leaves the original as it was.
    std::u16string fresh = path + u".new";
    HANDLE out = CreateFileW(Wide(fresh), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool written = WriteAll(out, text.data(), text.size() * sizeof(wchar_t));
    CloseHandle(out);
    if (!written || !MoveFileExW(Wide(fresh), Wide(path), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(Wide(fresh));
        return false;
    }
    return true;
}

}  // namespace

std::u16string LanguageFilePath(HMODULE module) {
    std::vector<wchar_t> buffer(MAX_PATH);
    std::wstring path;
    for (;;) {
        DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            path.assign(buffer.data(), length);
            break;
        }
        if (buffer.size() >= 32768) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    // Only a dot in the file name starts the extension; a dot in a folder name stays.
    std::size_t dot = path.rfind(L'.');
    std::size_t separator = path.find_last_of(L"\\/");
    if (dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator)) {
        path.erase(dot);
    }
    path += L"_lng.ini";
    return ToText(path);
}

struct LanguageFile::TextCache {
    struct Entry {
        unsigned id = 0;
        std::size_t position = 0;
    };
    std::array<char16_t, kPoolCount> pool{};
    std::size_t used = 0;
    std::array<Entry, kEntryCount> entries{};
    std::size_t count = 0;
    std::array<wchar_t, kTextCount> scratch{};
};

LanguageFile::LanguageFile(HMODULE module, std::u16string path)
    : module_(module ? module : GetModuleHandleW(nullptr)), path_(std::move(path)) {}

LanguageFile::~LanguageFile() = default;

bool LanguageFile::Load() {
    if (path_.empty() || !FileExists(path_)) {
        return IsActive();
    }
    activePath_ = path_;
    rtl_ = GetPrivateProfileIntW(L"general", L"rtl", 0, Wide(activePath_)) == 1;
    charset_ = ToText(ReadValue(activePath_, L"general", L"charset", kCharsetLength));
    translatorName_ =
        ToText(ReadValue(activePath_, L"general", L"TranslatorName", kTranslatorNameLength));
    translatorUrl_ =
        ToText(ReadValue(activePath_, L"general", L"TranslatorURL", kTranslatorUrlLength));
    return true;
}

const char16_t* LanguageFile::LoadText(unsigned id) {
    if (!cache_) {
        try {
            cache_ = std::make_unique<TextCache>();
        } catch (const std::bad_alloc&) {
            return kEmptyText;
        }
    }
    TextCache& cache = *cache_;
    for (std::size_t i = 0; i < cache.count; ++i) {
        if (cache.entries[i].id == id) {
            return &cache.pool[cache.entries[i].position];
        }
    }

    wchar_t* scratch = cache.scratch.data();
    scratch[0] = L'\0';
    std::size_t length = 0;
    if (id >= kBuiltInText) {
        length = LoadBuiltInString(module_, id - kBuiltInText, scratch, kTextCount - 1);
    } else {
        if (IsActive()) {
            length = GetPrivateProfileStringW(L"strings", Decimal(id).c_str(), L"", scratch,
                                              static_cast<DWORD>(kTextCount), Wide(activePath_));
        }
        if (length == 0) {
            length = LoadBuiltInString(module_, id, scratch, kTextCount - 1);
        }
    }

    if (length == 0 || cache.used + length + 2 >= kPoolCount || cache.count >= kEntryCount) {
        return kEmptyText;
    }
    std::size_t position = cache.used;
    std::copy(scratch, scratch + length, cache.pool.begin() + position);
    cache.pool[position + length] = u'\0';
    cache.entries[cache.count++] = {id, position};
    cache.used += length + 1;
    return &cache.pool[position];
}

HMENU LanguageFile::LoadTranslatedMenu(unsigned menuId) {
    HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(menuId));
    if (!menu || !IsActive()) {
        return menu;
    }
    const std::wstring section = L"menu_" + Decimal(menuId);
    auto translate = [&](HMENU owner, int position, unsigned key, std::wstring_view text) {
        std::wstring value = ReadValue(activePath_, section, Decimal(key), kTextCount - 1);
        if (value.empty()) {
            return;
        }
        // The accelerator part (from the tab on) is the built-in one.
        std::size_t tab = text.find(L'\t');
        if (tab != std::wstring_view::npos) {
            value += text.substr(tab);
        }
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING;
        info.dwTypeData = value.data();
        SetMenuItemInfoW(owner, static_cast<UINT>(position), TRUE, &info);
    };
    unsigned counter = 0;
    WalkMenu(menu, true, counter, translate);
    return menu;
}

void LanguageFile::TranslateDialog(HWND dialog) const {
    if (!dialog || !IsActive() || currentDialog_ == kUntranslatedDialog) {
        return;
    }
    const std::wstring section = L"dialog_" + Decimal(currentDialog_);
    std::wstring caption = ReadValue(activePath_, section, L"caption", kTextCount - 1);
    if (!caption.empty()) {
        SetWindowTextW(dialog, caption.c_str());
    }
    for (HWND child : Descendants(dialog)) {
        std::wstring value =
            ReadValue(activePath_, section, Decimal(GetDlgCtrlID(child)), kTextCount - 1);
        if (!value.empty()) {
            SetWindowTextW(child, value.c_str());
        }
    }
}

void LanguageFile::ApplyRtlLayout(HWND window, unsigned flags) const {
    if (!rtl_ || !window) {
        return;
    }
    std::vector<HWND> descendants = Descendants(window);
    if (flags & kRtlStyleDescendants) {
        for (HWND child : descendants) {
            SetRtlLayout(child);
        }
    }
    if (flags & kRtlMirrorDescendants) {
        for (HWND child : descendants) {
            HWND parent = GetAncestor(child, GA_PARENT);
            RECT rect{};
            RECT client{};
            if (!parent || !GetWindowRect(child, &rect) || !GetClientRect(parent, &client)) {
                continue;
            }
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
            SetWindowPos(child, nullptr, client.right - rect.right - client.left, rect.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    SetRtlLayout(window);
}

bool LanguageFile::Save() {
    if (path_.empty()) {
        return false;
    }
    const std::u16string previous = std::exchange(activePath_, path_);
    bool ok = PrepareUnicodeFile(path_);

    for (const wchar_t* key : {L"TranslatorName", L"TranslatorURL", L"Version"}) {
        ok = WriteIfAbsent(path_, L"general", key, L"") && ok;
    }

    for (unsigned id : ResourceIds(module_, RT_MENU)) {
        HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(id));
        if (!menu) {
            ok = false;
            continue;
        }
        const std::wstring section = L"menu_" + Decimal(id);
        auto write = [&](HMENU, int, unsigned key, std::wstring_view text) {
            ok =
                WriteIfAbsent(path_, section, Decimal(key), text.substr(0, text.find(L'\t'))) && ok;
        };
        unsigned counter = 0;
        WalkMenu(menu, true, counter, write);
        DestroyMenu(menu);
    }

    // The dialogs may hold any common control.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    for (unsigned id : ResourceIds(module_, RT_DIALOG)) {
        if (id == kUntranslatedDialog) {
            continue;
        }
        HWND dialog =
            CreateDialogParamW(module_, MAKEINTRESOURCEW(id), nullptr, IgnoreAllMessages, 0);
        if (!dialog) {
            ok = false;
            continue;
        }
        const std::wstring section = L"dialog_" + Decimal(id);
        std::wstring caption = WindowText(dialog);
        if (!caption.empty()) {
            ok = WriteIfAbsent(path_, section, L"caption", caption) && ok;
        }
        for (HWND child : Descendants(dialog)) {
            int controlId = GetDlgCtrlID(child);
            if (controlId <= 0) {
                continue;
            }
            // A control that shows a resource (an icon, a bitmap) keeps the resource's ordinal,
            // U+FFFF and a number, as its window text: that is no text.
            std::wstring text = WindowText(child);
            if (text.empty() || text.front() == kOrdinalMark) {
                continue;
            }
            wchar_t className[64] = {};
            GetClassNameW(child, className, 64);
            if (EqualsIgnoringAsciiCase(className, L"sysdatetimepick32")) {
                continue;
            }
            ok = WriteIfAbsent(path_, section, Decimal(controlId), text) && ok;
        }
        DestroyWindow(dialog);
    }

    // A string table resource holds the strings (block - 1) * 16 to (block - 1) * 16 + 15.
    std::vector<wchar_t> text(kTextCount);
    for (unsigned block : ResourceIds(module_, RT_STRING)) {
        for (unsigned index = 0; index < 16; ++index) {
            unsigned id = (block - 1) * 16 + index;
            std::size_t length = LoadBuiltInString(module_, id, text.data(), text.size());
            if (length > 0) {
                ok = WriteIfAbsent(path_, L"strings", Decimal(id),
                                   std::wstring_view(text.data(), length)) &&
                     ok;
            }
        }
    }

    activePath_ = previous;
    return ok;
}

LanguageFile& Language() {
    static LanguageFile language(nullptr, LanguageFilePath());
    return language;
}

bool LoadLanguageFile() {
    return Language().Load();
}

const char16_t* LoadText(unsigned id) {
    return Language().LoadText(id);
}

HMENU LoadTranslatedMenu(unsigned menuId) {
    return Language().LoadTranslatedMenu(menuId);
}

void TranslateDialog(HWND dialog) {
    Language().TranslateDialog(dialog);
}

void SetCurrentDialog(unsigned dialogId) {
    Language().SetCurrentDialog(dialogId);
}

void ApplyRtlLayout(HWND window, unsigned flags) {
    Language().ApplyRtlLayout(window, flags);
}

bool SaveLanguageFile() {
    return Language().Save();
}

HMODULE ResourceModule() {
    return Language().Module();
}

bool LanguageIsRtl() {
    return Language().IsRtl();
}

const std::u16string& LanguageCharset() {
    return Language().Charset();
}

const std::u16string& LanguageTranslatorName() {
    return Language().TranslatorName();
}

const std::u16string& LanguageTranslatorUrl() {
    return Language().TranslatorUrl();
}

LanguageTextSource::LanguageTextSource() : file_(&Language()) {}

std::u16string LanguageTextSource::LoadText(unsigned id) const {
    return file_->LoadText(id);
}

}  // namespace zembrin
