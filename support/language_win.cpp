#include "support/language_win.h"

#include "support/file_win.h"
#include "support/text_win.h"
#include "support/window_util_win.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace zembrin {
namespace {

constexpr char16_t kEmptyText[] = u"";

// Reads the value of a key into buffer, which holds capacity characters with the terminator; the
// answer is its length, 0 when the key is missing.
std::size_t ReadValueInto(const std::u16string& path,
                          std::u16string_view section,
                          std::u16string_view key,
                          wchar_t* buffer,
                          std::size_t capacity) {
    const std::u16string sectionName(section);
    const std::u16string keyName(key);
    return GetPrivateProfileStringW(WidePtr(sectionName), WidePtr(keyName), L"", buffer,
                                    static_cast<DWORD>(capacity), WidePtr(path));
}

// The value of a key, at most maxLength characters; empty when the key is missing.
std::u16string ReadValue(const std::u16string& path,
                         std::u16string_view section,
                         std::u16string_view key,
                         std::size_t maxLength) {
    std::vector<wchar_t> buffer(maxLength + 1);
    const std::size_t length = ReadValueInto(path, section, key, buffer.data(), buffer.size());
    return ToText(buffer.data(), length);
}

}  // namespace

std::u16string LanguageFilePath(HMODULE module) {
    std::vector<wchar_t> buffer(MAX_PATH);
    std::u16string path;
    for (;;) {
        DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            path = ToText(buffer.data(), length);
            break;
        }
        if (buffer.size() >= 32768) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    // Only a dot in the file name starts the extension; a dot in a folder name stays.
    const std::size_t dot = path.rfind(u'.');
    const std::size_t separator = path.find_last_of(u"\\/");
    if (dot != std::u16string::npos && (separator == std::u16string::npos || dot > separator)) {
        path.erase(dot);
    }
    path += u"_lng.ini";
    return path;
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
    rtl_ = GetPrivateProfileIntW(L"general", L"rtl", 0, WidePtr(activePath_)) == 1;
    charset_ = ReadValue(activePath_, kGeneralSection, u"charset", kCharsetLength);
    translatorName_ =
        ReadValue(activePath_, kGeneralSection, u"TranslatorName", kTranslatorNameLength);
    translatorUrl_ =
        ReadValue(activePath_, kGeneralSection, u"TranslatorURL", kTranslatorUrlLength);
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
            length =
                ReadValueInto(activePath_, kStringsSection, NumberKey(id), scratch, kTextCount);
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
    const std::u16string section = MenuSection(menuId);
    auto translate = [&](HMENU owner, int position, unsigned key, std::u16string_view text) {
        std::u16string value = ReadValue(activePath_, section, NumberKey(key), kTextCount - 1);
        if (value.empty()) {
            return;
        }
        // The accelerator part (from the tab on) is the built-in one.
        const std::size_t tab = text.find(u'\t');
        if (tab != std::u16string_view::npos) {
            value += text.substr(tab);
        }
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING;
        info.dwTypeData = reinterpret_cast<wchar_t*>(value.data());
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
    const std::u16string section = DialogSection(currentDialog_);
    const std::u16string caption = ReadValue(activePath_, section, kCaptionKey, kTextCount - 1);
    if (!caption.empty()) {
        SetWindowTextW(dialog, WidePtr(caption));
    }
    for (HWND child : Descendants(dialog)) {
        const std::u16string value =
            ReadValue(activePath_, section, NumberKey(GetDlgCtrlID(child)), kTextCount - 1);
        if (!value.empty()) {
            SetWindowTextW(child, WidePtr(value));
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

LanguageFile& Language() {
    static LanguageFile language(nullptr, LanguageFilePath());
    return language;
}

LanguageTextSource::LanguageTextSource() : file_(&Language()) {}

std::u16string LanguageTextSource::LoadText(unsigned id) const {
    return file_->LoadText(id);
}

}  // namespace zembrin
