// The few services the portable core asks of the system. The Win32 shell implements them with
// the real string table, code page, clock and locale; tests hand the core fixed implementations
// so that every text is pinned exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zembrin {

// A 64-bit file time: 100-ns intervals since 1601-01-01 (the FILETIME value as one integer).
using FileTime = std::uint64_t;

// String-table texts, as the language layer serves them (translation first, then the built-in
// text). A missing id gives the empty text.
class TextSource {
  public:
    virtual ~TextSource() = default;
    virtual std::u16string LoadText(unsigned id) const = 0;
};

// LoadText(id + kBuiltInText) gives the built-in text of string id whatever the language file
// says.
inline constexpr unsigned kBuiltInText = 0x10000;

// 8-bit texts (SSIDs, vendor names, comma-delimited exports) converted with the system ANSI code
// page, in both directions.
class CodePage {
  public:
    virtual ~CodePage() = default;
    virtual std::u16string AnsiToText(std::string_view bytes) const = 0;
    // The text in the code page, into `bytes` (replaced): characters the code page lacks become
    // its default character. A result longer than maxLength bytes is cut after the last whole
    // character that fits.
    virtual void TextToAnsi(std::u16string_view text,
                            std::size_t maxLength,
                            std::string& bytes) const = 0;
};

// Local time and the user locale's forms.
class LocaleFormat {
  public:
    virtual ~LocaleFormat() = default;
    // UTC file time to local file time.
    virtual FileTime UtcToLocal(FileTime utc) const = 0;
    // A plain decimal text such as "2.437" in the user's number format with 3 decimals.
    virtual std::u16string FormatNumber(std::u16string_view plain) const = 0;
    // A local file time as "<short date> <time>"; empty for 0 or a year of 1985 or earlier.
    virtual std::u16string FormatDateTime(FileTime local) const = 0;
};

// The system clock.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual FileTime NowUtc() const = 0;
};

// The set of services handed to the core's objects. The pointed-to objects outlive the user.
struct Platform {
    const TextSource* text = nullptr;
    const CodePage* codePage = nullptr;
    const LocaleFormat* locale = nullptr;
    const Clock* clock = nullptr;
};

}  // namespace zembrin
