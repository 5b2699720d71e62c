#include "support/settings_store.h"

#include <cstdint>

namespace zembrin {

bool SettingsStore::Number(std::u16string_view key, std::int32_t& value) {
    return Integer(key, value);
}

bool SettingsStore::Flag(std::u16string_view key, std::int32_t& value) {
    const bool result = Integer(key, value);
    if (IsLoading()) {
        value = value != 0 ? 1 : 0;
    }
    return result;
}

bool SettingsStore::Word(std::u16string_view key, std::uint16_t& value) {
    std::int32_t wide = value;
    const bool result = Integer(key, wide);
    if (IsLoading()) {
        value = static_cast<std::uint16_t>(wide);
    }
    return result;
}

bool SettingsStore::Short(std::u16string_view key, std::int16_t& value) {
    std::int32_t wide = value;
    const bool result = Number(key, wide);
    if (IsLoading()) {
        value = static_cast<std::int16_t>(wide);
    }
    return result;
}

}  // namespace zembrin
