// Whole files for the tests: written as they stand and read back byte for byte.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace zembrin::test {

// The file's bytes; nothing when it cannot be opened. Others may have it open meanwhile.
inline std::optional<std::string> ReadFileBytes(const wchar_t* path) {
    const HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) {
        bytes.append(chunk, read);
    }
    CloseHandle(file);
    return bytes;
}

// Makes the file hold exactly the bytes; false when it cannot be written whole.
inline bool WriteFileBytes(const wchar_t* path, std::string_view bytes) {
    const HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

// The same for paths held as UTF-16 text (the program's own strings).
inline std::optional<std::string> ReadFileBytes(const std::u16string& path) {
    return ReadFileBytes(reinterpret_cast<const wchar_t*>(path.c_str()));
}
inline bool WriteFileBytes(const std::u16string& path, std::string_view bytes) {
    return WriteFileBytes(reinterpret_cast<const wchar_t*>(path.c_str()), bytes);
}

#ifdef ZEMBRIN_TEST_OUT
// A file in the writable test folder, named per process because tests run in parallel.
inline std::u16string TestOutPath(std::u16string_view name) {
    const std::string folder = ZEMBRIN_TEST_OUT;
    const std::string number = std::to_string(GetCurrentProcessId());
    std::u16string path(folder.begin(), folder.end());
    path += u'\\';
    path.append(number.begin(), number.end());
    path += u'_';
    path += name;
    return path;
}
#endif

}  // namespace zembrin::test
