// The settings file: an INI file beside the program, section "General", read once while the
// main window is created and written once when the program exits.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "scan/scan_cycle_win.h"

namespace zembrin {

// A settings pass over an INI file through the system's profile functions.
//
// A load pass reads the file in place. A save pass does not edit the file in place when it can
// help it: it creates a new, empty file beside it (the same name with ".new" appended), writes
// every key there, and Commit then puts that file in place of the old one in one step. Until
// then, and whenever a write fails, the old file stays exactly as it was. Only where the new file
// cannot be made or moved does a second pass (SaveMode::InPlace) write into the file itself.
class ProfileSettingsStore final : public SettingsStore {
  public:
    // How a save pass writes: through a new file put in place at the end, or, where that
    // cannot be done, into the settings file itself as the profile functions do.
    enum class SaveMode { Replace, InPlace };

    ProfileSettingsStore(SettingsDirection direction,
                         std::u16string path,
                         std::u16string_view section = kSettingsSection,
                         SaveMode mode = SaveMode::Replace);
    // Deletes the new file of a save pass that was not committed.
    ~ProfileSettingsStore() override;

    bool Integer(std::u16string_view key, std::int32_t& value) override;
    bool Bytes(std::u16string_view key, std::span<std::uint8_t> bytes, std::size_t& size) override;
    bool Text(std::u16string_view key,
              std::u16string& value,
              std::u16string_view defaultValue,
              std::size_t size) override;
    bool Remove(std::u16string_view key) override;

    // Save pass: replaces the settings file with the new one (written through to the disk).
    // False when the settings file is read-only, when any write of the pass failed, or when the
    // replacement failed; the old file then stays untouched and the new one is deleted. In place,
    // the writes held back by the profile functions reach the file; false when a write failed.
    bool Commit();

    // The file the pass reads or writes: the settings file, or for a save pass the new file.
    const std::u16string& WorkPath() const { return workPath_; }

  private:
    bool WriteValue(std::u16string_view key, const wchar_t* value);

    std::u16string path_;
    std::u16string section_;
    std::u16string workPath_;
    bool inPlace_ = false;  // save pass: writes go to the settings file itself
    bool created_ = false;  // save pass: the new file exists
    bool failed_ = false;   // save pass: something could not be written
    bool committed_ = false;
};

// The longest text a byte value is read as.
inline constexpr std::size_t kMaxByteValueLength = 8192;

// The settings file beside the running program.
std::u16string DefaultSettingsPath();

// What a settings pass exchanges besides the options: the main window's placement, and the
// report list's "Columns" and "Sort" values through its layout pass.
struct SettingsPass {
    Settings* settings = nullptr;
    // The main window. Saving stores its placement (nothing when there is no window); loading
    // moves and sizes it to the stored placement when that is usable.
    HWND window = nullptr;
    // The report list's layout pass, run last with the store.
    std::function<void(SettingsStore&)> persistLayout;
    // Load: the stored show state when the placement was put back (SW_SHOWMAXIMIZED then shows
    // the window maximized at first); otherwise 0.
    int showState = 0;
};

// Reads (Load) or writes (Save) the settings file at path: the options in key-list order,
// "WinPos", then the layout pass. Does nothing when noSaveLoad is set (the command line held
// "/nosaveload"): the record keeps what it holds. Failures are not reported to the user; the
// answer says whether the pass ran and, for a save, replaced the file.
bool LoadOrSaveSettings(SettingsDirection direction,
                        bool noSaveLoad,
                        const std::u16string& path,
                        SettingsPass& pass);

// The options the scan cycle follows, as references into the settings: a change the user makes
// reaches the next cycle.
ScanOptions ScanOptionsOf(Settings& settings);

}  // namespace zembrin
