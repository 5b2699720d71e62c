// An in-memory settings file for tests: keys in the order they were written, values as the
// texts the profile functions would hold, integers read the way GetPrivateProfileIntW reads them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/settings_store.h"
#include "support/hex.h"

namespace zembrin::test {

using KeyValues = std::vector<std::pair<std::u16string, std::u16string>>;

class MemoryStore final : public SettingsStore {
  public:
    explicit MemoryStore(SettingsDirection direction, KeyValues values = {})
        : SettingsStore(direction), values_(std::move(values)) {}

    const KeyValues& Values() const { return values_; }

    bool Integer(std::u16string_view key, std::int32_t& value) override {
        if (!IsLoading()) {
            Put(key, ToDecimal(value));
            return true;
        }
        // An empty value reads as a missing one.
        if (const std::u16string* text = Find(key); text && !text->empty()) {
            value = ParseLeadingInteger(*text);
        }
        return true;
    }

    bool Bytes(std::u16string_view key, std::span<std::uint8_t> bytes, std::size_t& size) override {
        const std::span<std::uint8_t> used = bytes.first(std::min(size, bytes.size()));
        if (!IsLoading()) {
            Put(key, EncodeHexBytes(used));
            return true;
        }
        const std::u16string* text = Find(key);
        const std::size_t read = text ? DecodeHexBytes(*text, used) : 0;
        if (read == 0) {
            return false;
        }
        size = read;
        return true;
    }

    bool Text(std::u16string_view key,
              std::u16string& value,
              std::u16string_view defaultValue,
              std::size_t size) override {
        if (!IsLoading()) {
            Put(key, value);
            return true;
        }
        if (size == 0) {
            return false;
        }
        const std::u16string* text = Find(key);
        value = text ? *text : std::u16string(defaultValue);
        value.resize(std::min(value.size(), size - 1));
        return true;
    }

    bool Remove(std::u16string_view key) override {
        std::erase_if(values_, [&](const auto& entry) { return entry.first == key; });
        return true;
    }

    static std::u16string ToDecimal(std::int64_t value) {
        const std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    }

  private:
    // Optional sign, then decimal digits up to the first other character; none gives 0.
    static std::int32_t ParseLeadingInteger(std::u16string_view text) {
        std::size_t at = 0;
        bool negative = false;
        if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
            negative = text[at] == u'-';
            ++at;
        }
        std::uint32_t value = 0;
        for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
            value = value * 10 + static_cast<std::uint32_t>(text[at] - u'0');
        }
        return static_cast<std::int32_t>(negative ? 0u - value : value);
    }

    const std::u16string* Find(std::u16string_view key) const {
        for (const auto& [name, text] : values_) {
            if (name == key) {
                return &text;
            }
        }
        return nullptr;
    }

    void Put(std::u16string_view key, std::u16string text) {
        for (auto& [name, stored] : values_) {
            if (name == key) {
                stored = std::move(text);
                return;
            }
        }
        values_.emplace_back(key, std::move(text));
    }

    KeyValues values_;
};

}  // namespace zembrin::test
