#include "scan/oui_database.h"

#include "support/hex.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace zembrin {

namespace {

// One line of the loaded text: its characters (cut to kMaxLineCount) and where the next line
// starts. The text ends at its first zero byte.
struct Line {
    std::string_view text;
    std::size_t next = 0;
};

std::optional<Line> ReadLine(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) {
        return std::nullopt;
    }
    std::size_t end = offset;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
        ++end;
    }
    Line line;
    line.text = text.substr(offset, std::min(end - offset, OuiDatabase::kMaxLineCount));
    line.next = end;
    if (end < text.size()) {
        line.next = end + 1;
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
            ++line.next;
        }
    }
    return line;
}

// A two-character base-16 number, read as far as its characters are hexadecimal digits.
std::uint8_t HexPair(char high, char low) {
    const int first = HexDigitValue(static_cast<unsigned char>(high));
    if (first < 0) {
        return 0;
    }
    const int second = HexDigitValue(static_cast<unsigned char>(low));
    if (second < 0) {
        return static_cast<std::uint8_t>(first);
    }
    return static_cast<std::uint8_t>(first * 16 + second);
}

std::uint32_t PrefixKey(const OuiPrefix& prefix) {
    return static_cast<std::uint32_t>(prefix[0]) << 16 |
           static_cast<std::uint32_t>(prefix[1]) << 8 | prefix[2];
}

}  // namespace

std::optional<OuiPrefix> ParseOuiRecordLine(std::string_view line) {
    if (line.size() < 13 || line[2] != '-' || line[5] != '-' || line[11] != '(' ||
        line[12] != 'h') {
        return std::nullopt;
    }
    return OuiPrefix{HexPair(line[0], line[1]), HexPair(line[3], line[4]),
                     HexPair(line[6], line[7])};
}

bool OuiDatabase::Load(std::string content) {
    if (content.empty() || content.size() >= std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    Clear();
    text_ = std::move(content);
    // Reading ends at the first zero byte; nothing after it is ever looked at.
    text_.resize(std::min(text_.find('\0'), text_.size()));
    const std::string_view text = text_;
    std::size_t offset = 0;
    while (const std::optional<Line> line = ReadLine(text, offset)) {
        if (const std::optional<OuiPrefix> prefix = ParseOuiRecordLine(line->text)) {
            records_.push_back({*prefix, static_cast<std::uint32_t>(offset)});
        }
        offset = line->next;
    }
    records_.shrink_to_fit();
    byPrefix_.resize(records_.size());
    for (std::uint32_t i = 0; i < byPrefix_.size(); ++i) {
        byPrefix_[i] = i;
    }
    std::stable_sort(byPrefix_.begin(), byPrefix_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return PrefixKey(records_[a].Prefix) < PrefixKey(records_[b].Prefix);
    });
    loaded_ = true;
    return true;
}

void OuiDatabase::Clear() {
    std::string().swap(text_);
    std::vector<OuiRecord>().swap(records_);
    std::vector<std::uint32_t>().swap(byPrefix_);
    loaded_ = false;
}

std::optional<std::string_view> OuiDatabase::Lookup(const OuiPrefix& prefix) const {
    const std::uint32_t key = PrefixKey(prefix);
    const auto found = std::lower_bound(byPrefix_.begin(), byPrefix_.end(), key,
                                        [this](std::uint32_t record, std::uint32_t k) {
                                            return PrefixKey(records_[record].Prefix) < k;
                                        });
    if (found == byPrefix_.end() || PrefixKey(records_[*found].Prefix) != key) {
        return std::nullopt;
    }
    const std::optional<Line> line = ReadLine(text_, records_[*found].LineOffset);
    if (!line) {
        return std::nullopt;
    }
    std::string_view name = line->text.size() > 16 ? line->text.substr(16) : std::string_view();
    const std::size_t start = name.find_first_not_of(" \t");
    name = start == std::string_view::npos ? std::string_view() : name.substr(start);
    if (name.size() >= kMaxNameCount) {
        return std::nullopt;
    }
    return name;
}

}  // namespace zembrin
