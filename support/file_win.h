// File and clipboard helpers. All names are full paths.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zembrin {

// Owns a file handle; closes it when it goes. Invalid when it holds INVALID_HANDLE_VALUE.
class FileHandle {
  public:
    FileHandle() = default;
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    FileHandle(FileHandle&& other) noexcept : handle_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Reset(); }

    HANDLE Get() const { return handle_; }
    bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    explicit operator bool() const { return IsValid(); }
    HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (IsValid()) {
            CloseHandle(handle_);
        }
        handle_ = handle;
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Opens an existing file for reading while others may read and write it; invalid on failure.
FileHandle OpenForRead(const std::u16string& path);
// Creates the file or truncates an existing one, for writing, while others may read it.
FileHandle CreateForWrite(const std::u16string& path);
// Writes the characters of text as UTF-16 little-endian, without a terminator.
bool WriteText(HANDLE file, std::u16string_view text);
// Writes length bytes; true when every byte was written.
bool WriteData(HANDLE file, const void* data, std::size_t length);
// Writes the byte-order mark FF FE.
bool WriteByteOrderMark(HANDLE file);
// Reads up to length bytes; bytesRead (when given) receives how many arrived.
bool ReadBytes(HANDLE file, void* buffer, DWORD length, DWORD* bytesRead = nullptr);
// True when the file's attributes can be read.
bool FileExists(const std::u16string& path);

// The bytes of a whole file; nothing when it cannot be opened or read, or holds more than
// maxLength bytes.
std::optional<std::vector<unsigned char>> ReadWholeFile(const std::u16string& path,
                                                        std::size_t maxLength);
// Puts a file holding the byte-order mark and text (UTF-16 little-endian) in the place of the
// file at path. It is written beside it first (path + ".new") and then moved over it, so a
// failed write leaves the file as it was.
bool ReplaceWithUnicodeText(const std::u16string& path, std::u16string_view text);

// Puts the UTF-16 little-endian text of a file (no byte-order mark) on the clipboard as Unicode
// text. The caller has opened the clipboard; it is closed here on every path. Returns 0, or the
// failing step's system error code, and then nothing of the file is on the clipboard.
DWORD CopyFileToClipboard(const std::u16string& path);

}  // namespace zembrin
