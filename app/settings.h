// The program's options and the settings file's key list. One list names every key of the
// options with its kind and default; a store opened for loading fills the variables from the
// file, one opened for saving writes the same variables, so order, kinds and defaults live in
// one place. The file itself is handled by the Win32 store (app/settings_win.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/settings_store.h"

namespace zembrin {

// The options, owned by the main window. Flags hold 0 or 1.
struct Settings {
    std::int32_t ShowGridLines = 0;      // grid lines in the list
    std::int32_t ShowInfoTip = 1;        // info tips for cut cell texts
    std::int32_t AutoRefresh = 1;        // a scan result re-arms the scan timer
    std::int32_t MarkBestNetwork = 1;    // the best open network's row is coloured
    std::int32_t AutoRefreshRate = 10;   // seconds between scan cycles
    std::int32_t SaveFilterIndex = 0;    // file type last chosen in the save dialog (0: the first)
    std::int32_t SortOnEveryUpdate = 1;  // sort again after every scan result
    std::int32_t TrayIcon = 0;           // notification icon; closing hides the window
    std::int32_t UpdateRate = 1;         // 1 high (10 s), 2 medium (20 s), 3 low (30 s)
    std::int32_t BeepOnNewNetwork = 0;   // beep when a scan result adds a row

    friend bool operator==(const Settings&, const Settings&) = default;
};

// The section that holds every key.
inline constexpr std::u16string_view kSettingsSection = u"General";

// The main window's placement.
inline constexpr std::u16string_view kWinPosKey = u"WinPos";

// How an option is exchanged.
enum class SettingKind { Flag, Integer, Number };

struct SettingKey {
    std::u16string_view name;
    SettingKind kind;
    std::int32_t Settings::*field;
    std::int32_t defaultValue;
};

// The options' keys in the order they stand in the file. ("WinPos", "Columns" and "Sort" follow
// them; their owners exchange them.)
inline constexpr std::array<SettingKey, 10> kSettingKeys{{
    {u"TrayIcon", SettingKind::Flag, &Settings::TrayIcon, 0},
    {u"ShowGridLines", SettingKind::Flag, &Settings::ShowGridLines, 0},
    {u"SaveFilterIndex", SettingKind::Integer, &Settings::SaveFilterIndex, 0},
    {u"ShowInfoTip", SettingKind::Flag, &Settings::ShowInfoTip, 1},
    {u"AutoRefresh", SettingKind::Flag, &Settings::AutoRefresh, 1},
    {u"AutoRefreshRate", SettingKind::Integer, &Settings::AutoRefreshRate, 10},
    {u"SortOnEveryUpdate", SettingKind::Flag, &Settings::SortOnEveryUpdate, 1},
    {u"MarkBestNetwork", SettingKind::Flag, &Settings::MarkBestNetwork, 1},
    {u"UpdateRate", SettingKind::Number, &Settings::UpdateRate, 1},
    {u"BeepOnNewNetwork", SettingKind::Flag, &Settings::BeepOnNewNetwork, 0},
}};

namespace detail {
constexpr bool KeyListMatchesRecord() {
    const Settings defaults{};
    Settings touched{};
    for (const SettingKey& key : kSettingKeys) {
        if (defaults.*key.field != key.defaultValue) {
            return false;
        }
        touched.*key.field = -12345;  // every field named exactly once
    }
    for (const SettingKey& key : kSettingKeys) {
        if (touched.*key.field != -12345) {
            return false;
        }
    }
    const Settings all{-12345, -12345, -12345, -12345, -12345,
                       -12345, -12345, -12345, -12345, -12345};
    return touched == all;
}
}  // namespace detail
static_assert(detail::KeyListMatchesRecord(),
              "the key list names every option once, with the record's default");

// Exchanges the options in key-list order. Loading first gives each option its default, so a
// missing key reads as its default.
void ExchangeSettings(SettingsStore& store, Settings& settings);

// The settings file of a program file: the path cut at the last '.' of its file name (nothing
// is cut when the name has none), then ".cfg". Zembrin.exe keeps its settings in Zembrin.cfg.
std::u16string SettingsFilePath(std::u16string_view programPath);

// The main window's placement as the system keeps it in memory: eleven 32-bit fields, stored
// little-endian in this order as the 44 bytes of "WinPos".
struct PlacementRecord {
    std::int32_t Length = 0;
    std::int32_t Flags = 0;
    std::int32_t ShowState = 0;
    std::int32_t MinX = 0;
    std::int32_t MinY = 0;
    std::int32_t MaxX = 0;
    std::int32_t MaxY = 0;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    friend bool operator==(const PlacementRecord&, const PlacementRecord&) = default;
};

inline constexpr std::size_t kPlacementByteCount = 44;

std::array<std::uint8_t, kPlacementByteCount> PlacementToBytes(const PlacementRecord& placement);
PlacementRecord PlacementFromBytes(std::span<const std::uint8_t, kPlacementByteCount> bytes);

// Whether a stored placement's normal rectangle is put back: it is more than 20 pixels wide and
// high, its right edge beyond 5 and its top at -10 or below it, its top-left corner more than 20
// pixels inside the screen, and the show state is not 0. The show state itself is kept whatever
// the rectangle, so that a window saved maximized opens maximized.
bool IsPlacementUsable(const PlacementRecord& placement, int screenWidth, int screenHeight);

// Exchanges "WinPos". Loading zeroes the placement and reads up to 44 bytes into it (a shorter
// value fills only the bytes it has); the answer says whether a byte was read.
bool ExchangePlacement(SettingsStore& store, PlacementRecord& placement);

}  // namespace zembrin
