/*
 * Implements the INI store on the Win32 profile functions and the program's single load or save
 * pass over it. A load reads the settings file directly. A Replace save writes into an empty file
 * with ".new" appended, and Commit flushes that file and moves it over the settings file; an
 * InPlace save writes into the settings file itself. LoadOrSaveSettings runs the options, the
 * window placement and the layout pass against one store, and repeats the same exchange in place
 * when a Replace save cannot be committed.
 */
#include "app/settings_win.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/file_win.h"
#include "support/hex.h"
#include "support/system_win.h"
#include "support/text_util.h"
#include "support/text_win.h"

namespace zembrin {

namespace {

// Opens the file for writing, shared with no one while it is open.
FileHandle OpenExclusive(const std::u16string& path, DWORD disposition) {
    // Share mode 0 keeps other openers out while the handle lives.
    return FileHandle(CreateFileW(WidePtr(path), GENERIC_WRITE, 0, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Creates the file anew and empty, and closes it at once.
bool CreateEmptyFile(const std::u16string& path) {
    return OpenExclusive(path, CREATE_ALWAYS).IsValid();
}

// Makes sure the file's contents are on the disk before it takes the old file's place.
bool FlushToDisk(const std::u16string& path) {
    const FileHandle file = OpenExclusive(path, OPEN_EXISTING);
    return file && FlushFileBuffers(file.Get()) != FALSE;
}

bool IsReadOnlyFile(const std::u16string& path) {
    // A missing file or a directory does not count as read-only, so a first save goes ahead.
    const DWORD attributes = GetFileAttributesW(WidePtr(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace

ProfileSettingsStore::ProfileSettingsStore(SettingsDirection direction,
                                           std::u16string path,
                                           std::u16string_view section,
                                           SaveMode mode)
    : SettingsStore(direction),
      path_(std::move(path)),
      section_(section),
      inPlace_(direction == SettingsDirection::Save && mode == SaveMode::InPlace) {
    if (IsLoading() || inPlace_) {
        workPath_ = path_;
    } else {
        workPath_ = path_ + u".new";
    }
    // A load needs neither the read-only test nor a new file, so failed_ and created_ stay false.
    if (IsLoading()) {
        return;
    }
    // A read-only settings file is the user's way of keeping it as it is.
    if (IsReadOnlyFile(path_)) {
        failed_ = true;
        return;
    }
    if (inPlace_) {
        return;
    }
    // CREATE_ALWAYS empties any ".new" file left behind; created_ is what lets the destructor and
    // Commit delete it later.
    created_ = CreateEmptyFile(workPath_);
    failed_ = !created_;
}

ProfileSettingsStore::~ProfileSettingsStore() {
    // Only an uncommitted new file is removed; the settings file itself is never touched here.
    if (created_ && !committed_) {
        DeleteFileW(WidePtr(workPath_));
    }
}

bool ProfileSettingsStore::WriteValue(std::u16string_view key, const wchar_t* value) {
    // Once a save has failed, later writes are skipped, so the pass keeps its first failure. On a
    // load, a write failure is returned but not latched.
    if (!IsLoading() && failed_) {
        return false;
    }
    const std::u16string name(key);
    // A null value removes the key, which is how Remove works.
    const bool written = WritePrivateProfileStringW(WidePtr(section_), WidePtr(name), value,
                                                    WidePtr(workPath_)) != FALSE;
    if (!written && !IsLoading()) {
        failed_ = true;
    }
    return written;
}

bool ProfileSettingsStore::Integer(std::u16string_view key, std::int32_t& value) {
    if (IsLoading()) {
        const std::u16string name(key);
        // value doubles as the default, so a missing key leaves what ExchangeSettings put there.
        value = static_cast<std::int32_t>(
            GetPrivateProfileIntW(WidePtr(section_), WidePtr(name), value, WidePtr(workPath_)));
        return true;
    }
    return WriteValue(key, WidePtr(DecimalText(value)));
}

bool ProfileSettingsStore::Bytes(std::u16string_view key,
                                 std::span<std::uint8_t> bytes,
                                 std::size_t& size) {
    // Only the first size bytes take part, capped at the span's length.
    const std::span<std::uint8_t> used = bytes.first(std::min(size, bytes.size()));
    if (!IsLoading()) {
        return WriteValue(key, WidePtr(EncodeHexBytes(used)));
    }
    const std::u16string name(key);
    // The extra element holds the terminator, so a value of up to kMaxByteValueLength characters
    // reaches the decoder whole. A missing key reads as empty text.
    std::vector<wchar_t> text(kMaxByteValueLength + 1);
    const DWORD length =
        GetPrivateProfileStringW(WidePtr(section_), WidePtr(name), L"", text.data(),
                                 static_cast<DWORD>(text.size()), WidePtr(workPath_));
    const std::size_t read = DecodeHexBytes(AsText(std::wstring_view(text.data(), length)), used);
    // When nothing is decoded, size keeps its old value and the answer is false.
    if (read == 0) {
        return false;
    }
    size = read;
    return true;
}

bool ProfileSettingsStore::Text(std::u16string_view key,
                                std::u16string& value,
                                std::u16string_view defaultValue,
                                std::size_t size) {
    if (!IsLoading()) {
        return WriteValue(key, WidePtr(value));
    }
    // size counts the terminator, so 0 leaves no room for any text and the value is kept as it
    // was; below, the length is capped at size - 1.
    if (size == 0) {
        return false;
    }
    const std::u16string name(key);
    const std::u16string fallback(defaultValue);
    std::vector<wchar_t> text(size);
    const DWORD length =
        GetPrivateProfileStringW(WidePtr(section_), WidePtr(name), WidePtr(fallback), text.data(),
                                 static_cast<DWORD>(text.size()), WidePtr(workPath_));
    value = ToText(text.data(), std::min<std::size_t>(length, size - 1));
    return true;
}

bool ProfileSettingsStore::Remove(std::u16string_view key) {
    return WriteValue(key, nullptr);
}

bool ProfileSettingsStore::Commit() {
    // A load has nothing to commit, and a second Commit is refused.
    if (IsLoading() || committed_) {
        return false;
    }
    bool done = !failed_;
    if (done) {
        // Writes the profile functions may still hold go to the file now (this call answers
        // FALSE by design).
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, WidePtr(workPath_));
    }
    if (inPlace_) {
        committed_ = done;
        return done;
    }
    done = done && FlushToDisk(workPath_);
    done = done && MoveFileExW(WidePtr(workPath_), WidePtr(path_),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!done) {
        failed_ = true;
        // created_ is cleared so that the destructor does not delete the same file again; a
        // read-only refusal never created one.
        if (created_) {
            DeleteFileW(WidePtr(workPath_));
            created_ = false;
        }
        return false;
    }
    committed_ = true;
    return true;
}

std::u16string DefaultSettingsPath() {
    return SettingsFilePath(GetExePath());
}

namespace {

void LoadPlacement(SettingsStore& store, SettingsPass& pass) {
    PlacementRecord placement;
    // The answer is not needed: an absent WinPos leaves a zero placement, whose show state of 0
    // fails the usability test.
    ExchangePlacement(store, placement);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The show state counts on its own: a window saved maximized comes back maximized even when
    // its normal rectangle no longer fits the screen.
    pass.showState = placement.ShowState;
    if (!IsPlacementUsable(placement, screenWidth, screenHeight)) {
        return;
    }
    if (pass.window) {
        // The rectangle passed the checks, but its size may still be beyond an int.
        const auto extent = [](std::int32_t from, std::int32_t to) {
            // Example: with Left at -1000000 and Right near INT_MAX the rectangle passes the
            // checks, yet the width exceeds an int, so it is clamped to INT_MAX.
            return static_cast<int>(std::min<std::int64_t>(std::int64_t{to} - from, INT_MAX));
        };
        SetWindowPos(pass.window, nullptr, placement.Left, placement.Top,
                     extent(placement.Left, placement.Right),
                     extent(placement.Top, placement.Bottom), SWP_NOZORDER);
    }
}

void SavePlacement(SettingsStore& store, const SettingsPass& pass) {
    // Without a live window, or when GetWindowPlacement fails, no WinPos is written; a Replace
    // pass starts from an empty file, so the stored placement is then dropped.
    if (!pass.window || !IsWindow(pass.window)) {
        return;
    }
    WINDOWPLACEMENT system{};
    system.length = sizeof(system);
    if (!GetWindowPlacement(pass.window, &system)) {
        return;
    }
    PlacementRecord placement;
    placement.Length = static_cast<std::int32_t>(system.length);
    placement.Flags = static_cast<std::int32_t>(system.flags);
    placement.ShowState = static_cast<std::int32_t>(system.showCmd);
    placement.MinX = system.ptMinPosition.x;
    placement.MinY = system.ptMinPosition.y;
    placement.MaxX = system.ptMaxPosition.x;
    placement.MaxY = system.ptMaxPosition.y;
    placement.Left = system.rcNormalPosition.left;
    placement.Top = system.rcNormalPosition.top;
    placement.Right = system.rcNormalPosition.right;
    placement.Bottom = system.rcNormalPosition.bottom;
    ExchangePlacement(store, placement);
}

// The 44-byte record mirrors the system structure field for field, and this check keeps the two
// sizes equal.
static_assert(sizeof(WINDOWPLACEMENT) == kPlacementByteCount);

}  // namespace

bool LoadOrSaveSettings(SettingsDirection direction,
                        bool noSaveLoad,
                        const std::u16string& path,
                        SettingsPass& pass) {
    // The reset comes first so that a skipped or failed pass never leaves an older show state
    // behind.
    pass.showState = 0;
    if (noSaveLoad) {
        return false;
    }
    // The same exchange serves the Replace pass and, if it is needed, the in-place pass, so both
    // write the same keys in the same order.
    const auto exchange = [&pass](ProfileSettingsStore& store) {
        if (pass.settings) {
            ExchangeSettings(store, *pass.settings);
        }
        if (store.IsLoading()) {
            LoadPlacement(store, pass);
        } else {
            SavePlacement(store, pass);
        }
        if (pass.persistLayout) {
            pass.persistLayout(store);
        }
    };
    ProfileSettingsStore store(direction, path);
    exchange(store);
    // A load always reports true, whatever the file held.
    if (store.IsLoading() || store.Commit()) {
        return true;
    }
    // The new file could not be made or put in place (a folder that lets the file be written
    // but not files be created, a path too long for the longer name): the run's settings are
    // written into the file itself rather than lost. A read-only file stays refused.
    ProfileSettingsStore inPlace(direction, path, kSettingsSection,
                                 ProfileSettingsStore::SaveMode::InPlace);
    exchange(inPlace);
    return inPlace.Commit();
}

ScanOptions ScanOptionsOf(Settings& settings) {
    return ScanOptions{settings.UpdateRate, settings.AutoRefresh, settings.AutoRefreshRate,
                       settings.SortOnEveryUpdate, settings.BeepOnNewNetwork};
}

}  // namespace zembrin
