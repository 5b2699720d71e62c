#include "support/file_win.h"

#include "support/text_win.h"

#include <cstring>
#include <memory>
#include <new>

namespace zembrin {

namespace {

// The last error code of a failed call; never 0, so a failure is never taken for success.
DWORD FailureCode() {
    const DWORD code = GetLastError();
    return code != 0 ? code : ERROR_GEN_FAILURE;
}

bool WriteAll(HANDLE file, const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (length > 0) {
        const DWORD chunk = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes += written;
        length -= written;
    }
    return true;
}

// Reads until length bytes arrived or the file ends; the count read goes to total.
bool ReadAll(HANDLE file, unsigned char* buffer, DWORD length, DWORD& total) {
    total = 0;
    while (total < length) {
        DWORD got = 0;
        if (!ReadFile(file, buffer + total, length - total, &got, nullptr)) {
            return false;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    return true;
}

struct ClipboardCloser {
    ~ClipboardCloser() { CloseClipboard(); }
};

struct GlobalFreer {
    void operator()(void* block) const { GlobalFree(static_cast<HGLOBAL>(block)); }
};
using GlobalBlock = std::unique_ptr<void, GlobalFreer>;

}  // namespace

FileHandle OpenForRead(const std::u16string& path) {
    return FileHandle(CreateFileW(WidePtr(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

FileHandle CreateForWrite(const std::u16string& path) {
    return FileHandle(CreateFileW(WidePtr(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool WriteData(HANDLE file, const void* data, std::size_t length) {
    return WriteAll(file, data, length);
}

bool WriteText(HANDLE file, std::u16string_view text) {
    // UTF-16 code units are little-endian in memory on every Windows machine.
    return WriteAll(file, text.data(), text.size() * sizeof(char16_t));
}

bool WriteByteOrderMark(HANDLE file) {
    static constexpr unsigned char kMark[2] = {0xFF, 0xFE};
    return WriteAll(file, kMark, sizeof(kMark));
}

bool ReadBytes(HANDLE file, void* buffer, DWORD length, DWORD* bytesRead) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, length, &got, nullptr)) {
        return false;
    }
    if (bytesRead) {
        *bytesRead = got;
    }
    return true;
}

bool FileExists(const std::u16string& path) {
    return GetFileAttributesW(WidePtr(path)) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::vector<unsigned char>> ReadWholeFile(const std::u16string& path,
                                                        std::size_t maxLength) {
    FileHandle file = OpenForRead(path);
    if (!file) {
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
        static_cast<unsigned long long>(size.QuadPart) > maxLength ||
        size.QuadPart > static_cast<LONGLONG>(MAXDWORD)) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    DWORD got = 0;
    if (!ReadAll(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), got)) {
        return std::nullopt;
    }
    // The file may have shrunk since its size was taken.
    bytes.resize(got);
    return bytes;
}

bool ReplaceWithUnicodeText(const std::u16string& path, std::u16string_view text) {
    const std::u16string fresh = path + u".new";
    bool written = false;
    {
        const FileHandle file = CreateForWrite(fresh);
        if (!file) {
            return false;
        }
        written = WriteByteOrderMark(file.Get()) && WriteText(file.Get(), text);
    }
    if (!written || !MoveFileExW(WidePtr(fresh), WidePtr(path), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(WidePtr(fresh));
        return false;
    }
    return true;
}

DWORD CopyFileToClipboard(const std::u16string& path) {
    ClipboardCloser closer;
    if (!EmptyClipboard()) {
        return FailureCode();
    }
    FileHandle file = OpenForRead(path);
    if (!file) {
        return FailureCode();
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) {
        return FailureCode();
    }
    // The block holds the file and a terminator and its size must fit a DWORD.
    if (size.QuadPart > 0x7FFFFFF0) {
        return ERROR_FILE_TOO_LARGE;
    }
    const DWORD fileLength = static_cast<DWORD>(size.QuadPart);
    GlobalBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, fileLength + 2));
    if (!block) {
        return FailureCode();
    }
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block.get()));
    if (!bytes) {
        return FailureCode();
    }
    DWORD got = 0;
    const bool read = ReadAll(file.Get(), bytes, fileLength, got);
    const DWORD readError = read ? 0 : FailureCode();
    if (read) {
        // The file may have shrunk since its size was taken: end the text after what arrived,
        // at an even offset so the terminator is a whole UTF-16 unit.
        std::memset(bytes + (got & ~1u), 0, 2);
    }
    GlobalUnlock(block.get());
    if (!read) {
        return readError;
    }
    if (!SetClipboardData(CF_UNICODETEXT, block.get())) {
        return FailureCode();
    }
    block.release();  // the clipboard owns it now
    return 0;
}

}  // namespace zembrin
