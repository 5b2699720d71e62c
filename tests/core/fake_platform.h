// Fixed implementations of the core's platform services for tests: the program's own
// string-table texts, a code page that maps each byte to the code unit of the same value
// (ISO 8859-1), a locale with a fixed offset and fixed date, time and number forms, and a clock
// that tests set. Every text the core produces through them is known exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "../common/program_texts.h"
#include "support/platform.h"

namespace zembrin::test {

inline constexpr FileTime kFileTimeSecond = 10'000'000;
inline constexpr FileTime kFileTimeHour = 3600 * kFileTimeSecond;

// The file time of a UTC calendar time (years from 1601).
constexpr FileTime MakeFileTime(int year,
                                int month,
                                int day,
                                int hour = 0,
                                int minute = 0,
                                int second = 0) {
    // Days from 1601-01-01 by the civil calendar.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int mp = (month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t daysFrom0000 = static_cast<std::int64_t>(era) * 146097 + doe;
    constexpr std::int64_t kDaysTo1601 = 584694;  // 0000-03-01 to 1601-01-01
    const std::int64_t days = daysFrom0000 - kDaysTo1601;
    const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return static_cast<FileTime>(seconds) * kFileTimeSecond;
}

class FakeTextSource final : public TextSource {
  public:
    FakeTextSource() {
        for (const ProgramText& text : kProgramTexts) {
            texts_.emplace(text.id, text.text);
        }
    }

    std::u16string LoadText(unsigned id) const override {
        const auto found = texts_.find(id);
        return found == texts_.end() ? std::u16string() : found->second;
    }

    // Replaces (or with an empty text removes) one text, as a language file would.
    void Set(unsigned id, std::u16string text) {
        if (text.empty()) {
            texts_.erase(id);
        } else {
            texts_[id] = std::move(text);
        }
    }

  private:
    std::map<unsigned, std::u16string> texts_;
};

// Each byte becomes the code unit of the same value; back again, a code unit above 0xFF becomes
// the default character '?'.
class FakeCodePage final : public CodePage {
  public:
    void TextToAnsi(std::u16string_view text,
                    std::size_t maxLength,
                    std::string& bytes) const override {
        bytes.clear();
        for (char16_t c : text.substr(0, maxLength)) {
            bytes.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
        }
    }

    std::u16string AnsiToText(std::string_view bytes) const override {
        std::u16string text;
        text.reserve(bytes.size());
        for (char c : bytes) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        }
        return text;
    }
};

// Local time is UTC plus a fixed offset (8 hours unless set). Dates read "YYYY-MM-DD HH:MM:SS";
// numbers keep their digits with the decimal point replaced by DecimalSeparator.
class FakeLocaleFormat final : public LocaleFormat {
  public:
    FileTime UtcToLocal(FileTime utc) const override { return utc + Offset; }

    std::u16string FormatNumber(std::u16string_view plain) const override {
        std::u16string text;
        for (char16_t c : plain) {
            if (c == u'.') {
                text.append(DecimalSeparator);
            } else {
                text.push_back(c);
            }
        }
        return text;
    }

    std::u16string FormatDateTime(FileTime local) const override {
        if (local == 0) {
            return {};
        }
        std::int64_t seconds = static_cast<std::int64_t>(local / kFileTimeSecond);
        const std::int64_t daysFrom1601 = seconds / 86400;
        seconds %= 86400;
        // Civil date from days since 0000-03-01.
        const std::int64_t z = daysFrom1601 + 584694;
        const std::int64_t era = z / 146097;
        const std::int64_t doe = z - era * 146097;
        const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const std::int64_t mp = (5 * doy + 2) / 153;
        const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
        const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
        const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
        if (year <= 1985) {
            return {};
        }
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(year),
                      static_cast<int>(month), static_cast<int>(day),
                      static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                      static_cast<int>(seconds % 60));
        std::u16string out;
        for (const char* p = text; *p != '\0'; ++p) {
            out.push_back(static_cast<char16_t>(*p));
        }
        return out;
    }

    FileTime Offset = 8 * kFileTimeHour;
    std::u16string DecimalSeparator = u".";
};

// Answers Now, then moves it on by Step.
class FakeClock final : public Clock {
  public:
    FileTime NowUtc() const override {
        const FileTime now = Now;
        Now += Step;
        return now;
    }

    mutable FileTime Now = MakeFileTime(2024, 5, 17, 9, 30, 0);
    FileTime Step = 0;
};

// The four services together.
struct FakePlatform {
    FakeTextSource text;
    FakeCodePage codePage;
    FakeLocaleFormat locale;
    FakeClock clock;

    Platform Get() const { return Platform{&text, &codePage, &locale, &clock}; }
};

}  // namespace zembrin::test
