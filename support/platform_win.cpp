#include "support/platform_win.h"

#include <windows.h>

#include "support/locale_win.h"
#include "support/text_win.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace zembrin {

namespace {

FILETIME ToFileTime(FileTime value) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

FileTime FromFileTime(const FILETIME& time) {
    return (static_cast<FileTime>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

std::u16string SystemCodePage::AnsiToText(std::string_view bytes) const {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::vector<wchar_t> out(static_cast<std::size_t>(needed));
    const int count = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, out.data(), needed);
    return count > 0 ? ToText(out.data(), static_cast<std::size_t>(count)) : std::u16string();
}

void SystemCodePage::TextToAnsi(std::u16string_view text,
                                std::size_t maxLength,
                                std::string& bytes) const {
    bytes.clear();
    // One UTF-16 code unit takes at most three bytes in any ANSI code page.
    constexpr std::size_t kMaxBytesPerUnit = 3;
    if (text.empty() || maxLength == 0 ||
        text.size() > static_cast<std::size_t>(INT_MAX) / kMaxBytesPerUnit) {
        return;
    }
    const wchar_t* wide = AsWide(text).data();
    const auto measure = [wide](std::size_t count) {
        return WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(count), nullptr, 0, nullptr,
                                   nullptr);
    };
    const std::size_t room = std::min(maxLength, text.size() * kMaxBytesPerUnit);
    bytes.resize(room);
    int count = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), bytes.data(),
                                    static_cast<int>(room), nullptr, nullptr);
    if (count <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        // The longest run of whole characters that fits: measured by halving, never ending
        // between the two halves of a surrogate pair.
        std::size_t fits = 0;
        std::size_t tooLong = text.size();
        while (tooLong - fits > 1) {
            std::size_t middle = fits + (tooLong - fits) / 2;
            if (text[middle - 1] >= 0xD800 && text[middle - 1] <= 0xDBFF &&
                text[middle] >= 0xDC00 && text[middle] <= 0xDFFF) {
                // Past the pair while that is still short of tooLong, else before it.
                middle = middle + 1 < tooLong ? middle + 1 : middle - 1;
            }
            if (middle <= fits) {
                break;
            }
            const int length = measure(middle);
            if (length > 0 && static_cast<std::size_t>(length) <= maxLength) {
                fits = middle;
            } else {
                tooLong = middle;
            }
        }
        count = fits == 0
                    ? 0
                    : WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(fits), bytes.data(),
                                          static_cast<int>(room), nullptr, nullptr);
    }
    bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
}

FileTime SystemLocaleFormat::UtcToLocal(FileTime utc) const {
    const FILETIME in = ToFileTime(utc);
    FILETIME out;
    if (!FileTimeToLocalFileTime(&in, &out)) {
        return utc;
    }
    return FromFileTime(out);
}

std::u16string SystemLocaleFormat::FormatNumber(std::u16string_view plain) const {
    return FormatNumberText(plain);
}

std::u16string SystemLocaleFormat::FormatDateTime(FileTime local) const {
    return FormatDateTimeText(local);
}

FileTime SystemClock::NowUtc() const {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return FromFileTime(now);
}

}  // namespace zembrin
