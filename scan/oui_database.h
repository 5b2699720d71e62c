// The vendor list: the IEEE registry's text listing (oui.txt), indexed by the three-byte MAC
// prefix of its record lines. Loaded once from the file's bytes; lookups answer the company name
// of the first record line of a prefix, as 8-bit text in the system's ANSI code page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zembrin {

using OuiPrefix = std::array<std::uint8_t, 3>;

// One record line: its prefix and the offset of the line's start in the loaded text.
struct OuiRecord {
    OuiPrefix Prefix{};
    std::uint32_t LineOffset = 0;
};

class OuiDatabase {
  public:
    // Names of this many characters or more are not answered.
    static constexpr std::size_t kMaxNameCount = 255;
    // A line is read into a buffer of this many characters (longer lines are cut).
    static constexpr std::size_t kMaxLineCount = 1022;

    // Replaces the list with the records of `content`. Empty content, or content too large for
    // 32-bit line offsets, changes nothing and answers false.
    bool Load(std::string content);

    // Forgets the list; every lookup then answers nothing.
    void Clear();

    bool IsLoaded() const { return loaded_; }
    std::span<const OuiRecord> Records() const { return records_; }

    // The company name of the first record line, in file order, whose prefix is `prefix`: the
    // line's text from its 17th character on, blanks and tabs skipped. Nothing when no line
    // carries the prefix or the name is kMaxNameCount characters or longer; found but empty when
    // the line has no name. The view is valid until the next Load or Clear.
    std::optional<std::string_view> Lookup(const OuiPrefix& prefix) const;

  private:
    std::string text_;                // the file's bytes up to the first zero byte
    std::vector<OuiRecord> records_;  // in file order
    // Record numbers sorted by (prefix, file order): the first of a prefix is its answer.
    std::vector<std::uint32_t> byPrefix_;
    bool loaded_ = false;
};

// Whether a line (without its break) is a record line, and its prefix: the 3rd and 6th
// characters are '-', the 12th '(' and the 13th 'h'; the prefix bytes are the hexadecimal pairs
// at characters 1-2, 4-5 and 7-8.
std::optional<OuiPrefix> ParseOuiRecordLine(std::string_view line);

}  // namespace zembrin
