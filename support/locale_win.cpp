#include "support/locale_win.h"

#include "support/text_win.h"

#include <cwchar>

namespace zembrin {

namespace {

// Sizes of the locale's texts, terminator included.
constexpr int kSeparatorCount = 16;
constexpr int kNumberTextCount = 32;
constexpr int kDateTimePartCount = 128;

unsigned ReadLocaleNumber(LCID locale, LCTYPE type) {
    wchar_t text[kSeparatorCount] = {};
    if (GetLocaleInfoW(locale, type, text, kSeparatorCount) == 0) {
        return 0;
    }
    // The grouping text "3;0" reads as 3, as the number format wants it.
    return static_cast<unsigned>(std::wcstoul(text, nullptr, 10));
}

// A number format with 3 fractional digits and the rest from a locale. It points into itself,
// so it is neither copied nor moved.
class NumberFormat {
  public:
    explicit NumberFormat(LCID locale) {
        GetLocaleInfoW(locale, LOCALE_SDECIMAL, decimal_, kSeparatorCount);
        GetLocaleInfoW(locale, LOCALE_STHOUSAND, thousand_, kSeparatorCount);
        format_.NumDigits = 3;
        format_.LeadingZero = ReadLocaleNumber(locale, LOCALE_ILZERO);
        format_.Grouping = ReadLocaleNumber(locale, LOCALE_SGROUPING);
        format_.lpDecimalSep = decimal_;
        format_.lpThousandSep = thousand_;
        format_.NegativeOrder = ReadLocaleNumber(locale, LOCALE_INEGNUMBER);
    }
    NumberFormat(const NumberFormat&) = delete;
    NumberFormat& operator=(const NumberFormat&) = delete;

    std::u16string Format(std::u16string_view plain, LCID locale) const {
        if (plain.empty()) {
            return {};
        }
        const std::wstring input(AsWide(plain));
        wchar_t out[kNumberTextCount];
        const int count =
            GetNumberFormatW(locale, 0, input.c_str(), &format_, out, kNumberTextCount);
        if (count <= 0) {
            return std::u16string(plain);
        }
        return ToText(out, static_cast<std::size_t>(count - 1));
    }

  private:
    wchar_t decimal_[kSeparatorCount] = {};
    wchar_t thousand_[kSeparatorCount] = {};
    NUMBERFMTW format_{};
};

}  // namespace

std::u16string FormatNumberText(std::u16string_view plain) {
    static const NumberFormat format(LOCALE_USER_DEFAULT);
    return format.Format(plain, LOCALE_USER_DEFAULT);
}

std::u16string FormatNumberText(std::u16string_view plain, LCID locale) {
    const NumberFormat format(locale);
    return format.Format(plain, locale);
}

std::u16string FormatDateTimeText(FileTime local) {
    return FormatDateTimeText(local, LOCALE_USER_DEFAULT);
}

std::u16string FormatDateTimeText(FileTime local, LCID locale) {
    if (local == 0) {
        return {};
    }
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(local & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(local >> 32);
    SYSTEMTIME fields;
    if (!FileTimeToSystemTime(&time, &fields) || fields.wYear <= 1985) {
        return {};
    }
    wchar_t date[kDateTimePartCount];
    wchar_t clock[kDateTimePartCount];
    const int dateCount =
        GetDateFormatW(locale, DATE_SHORTDATE, &fields, nullptr, date, kDateTimePartCount);
    const int clockCount = GetTimeFormatW(locale, 0, &fields, nullptr, clock, kDateTimePartCount);
    if (dateCount <= 0 && clockCount <= 0) {
        return {};
    }
    std::u16string text;
    if (dateCount > 0) {
        text = ToText(date, static_cast<std::size_t>(dateCount - 1));
    }
    text += u' ';
    if (clockCount > 0) {
        text.append(ToText(clock, static_cast<std::size_t>(clockCount - 1)));
    }
    return text;
}

}  // namespace zembrin
