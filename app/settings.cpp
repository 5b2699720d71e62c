/*
 * Moves the options and the window placement between a settings store and memory. ExchangeSettings
 * walks the key list and hands each option to the store call for its kind. The placement travels
 * as eleven 32-bit fields packed little-endian into one byte value, and IsPlacementUsable decides
 * whether a loaded rectangle is worth applying. The settings file's name is derived from the
 * program path.
 */
#include "app/settings.h"

#include <cstdint>

namespace zembrin {

void ExchangeSettings(SettingsStore& store, Settings& settings) {
    for (const SettingKey& key : kSettingKeys) {
        std::int32_t& value = settings.*key.field;
        // On a load the default goes into the variable before the store call, so the store sees it
        // as the value to keep when the key is absent; a save writes the current value untouched.
        if (store.IsLoading()) {
            value = key.defaultValue;
        }
        switch (key.kind) {
            case SettingKind::Flag:
                store.Flag(key.name, value);
                break;
            case SettingKind::Integer:
                store.Integer(key.name, value);
                break;
            case SettingKind::Number:
                store.Number(key.name, value);
                break;
        }
    }
}

std::u16string SettingsFilePath(std::u16string_view programPath) {
    const std::size_t nameStart = programPath.find_last_of(u"\\/");
    const std::size_t dot = programPath.rfind(u'.');
    std::u16string path(programPath);
    // Only a dot inside the file name counts: for C:\dir.v2\app the last dot stands before the
    // last separator, so nothing is cut and the result is C:\dir.v2\app.cfg.
    if (dot != std::u16string_view::npos &&
        (nameStart == std::u16string_view::npos || dot > nameStart)) {
        path.resize(dot);
    }
    path += u".cfg";
    return path;
}

namespace {

constexpr std::size_t kPlacementFieldCount = kPlacementByteCount / 4;

std::array<std::int32_t*, kPlacementFieldCount> Fields(PlacementRecord& p) {
    return {&p.Length, &p.Flags, &p.ShowState, &p.MinX,  &p.MinY,  &p.MaxX,
            &p.MaxY,   &p.Left,  &p.Top,       &p.Right, &p.Bottom};
}

}  // namespace

std::array<std::uint8_t, kPlacementByteCount> PlacementToBytes(const PlacementRecord& placement) {
    // Fields needs a non-const record, hence the local copy. Each field is written low byte first,
    // so a Length of 44 gives 2C 00 00 00.
    PlacementRecord copy = placement;
    std::array<std::uint8_t, kPlacementByteCount> bytes{};
    std::size_t at = 0;
    for (const std::int32_t* field : Fields(copy)) {
        const auto value = static_cast<std::uint32_t>(*field);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes[at++] = static_cast<std::uint8_t>(value >> shift);
        }
    }
    return bytes;
}

PlacementRecord PlacementFromBytes(std::span<const std::uint8_t, kPlacementByteCount> bytes) {
    PlacementRecord placement;
    std::size_t at = 0;
    for (std::int32_t* field : Fields(placement)) {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            value |= static_cast<std::uint32_t>(bytes[at++]) << shift;
        }
        *field = static_cast<std::int32_t>(value);
    }
    return placement;
}

bool IsPlacementUsable(const PlacementRecord& placement, int screenWidth, int screenHeight) {
    // In 64 bits: stored values may be anything, and their differences must not overflow.
    const std::int64_t left = placement.Left;
    const std::int64_t top = placement.Top;
    const std::int64_t right = placement.Right;
    const std::int64_t bottom = placement.Bottom;
    // Example: a rectangle from Left 100 to Right 110 is 10 pixels wide and fails the first test.
    return right - left > 20 && bottom - top > 20 && right > 5 && top >= -10 &&
           left + 20 < screenWidth && top + 20 < screenHeight && placement.ShowState != 0;
}

bool ExchangePlacement(SettingsStore& store, PlacementRecord& placement) {
    if (store.IsLoading()) {
        std::array<std::uint8_t, kPlacementByteCount> bytes{};
        std::size_t size = bytes.size();
        const bool read = store.Bytes(kWinPosKey, bytes, size);
        // When nothing is read the bytes stay zero and so does the placement, ShowState 0
        // included.
        placement = PlacementFromBytes(bytes);
        return read;
    }
    std::array<std::uint8_t, kPlacementByteCount> bytes = PlacementToBytes(placement);
    std::size_t size = bytes.size();
    return store.Bytes(kWinPosKey, bytes, size);
}

}  // namespace zembrin
