// The system's implementations of the core's services: the ANSI code page, the user locale's
// forms and local time, and the clock. (String-table texts come from the language layer.)
#pragma once

#include "support/platform.h"

namespace zembrin {

class SystemCodePage final : public CodePage {
  public:
    std::u16string AnsiToText(std::string_view bytes) const override;
    void TextToAnsi(std::u16string_view text,
                    std::size_t maxLength,
                    std::string& bytes) const override;
};

class SystemLocaleFormat final : public LocaleFormat {
  public:
    FileTime UtcToLocal(FileTime utc) const override;
    std::u16string FormatNumber(std::u16string_view plain) const override;
    std::u16string FormatDateTime(FileTime local) const override;
};

class SystemClock final : public Clock {
  public:
    FileTime NowUtc() const override;
};

}  // namespace zembrin
