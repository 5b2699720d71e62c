#include "support/platform_win.h"

#include <windows.h>

#include "support/locale_win.h"
#include "support/text_win.h"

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
