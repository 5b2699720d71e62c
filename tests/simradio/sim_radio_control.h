// The test side of the simulated radio: plays a scenario and reads the call log of the stand-in
// Wlanapi.dll and Wzcsapi.dll installed in the system folder.
#pragma once

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

namespace simradio {

class Control {
  public:
    // Loads the engine from the system folder; false when the stand-ins are not installed.
    static bool Available() { return Entries().reset != nullptr; }

    // Writes the scenario to file (a Windows path), points the stand-ins at it and starts over:
    // no handles, an empty log, cycle 0. False when the scenario has an error (see Log()).
    static bool Play(const std::wstring& file, const std::string& text) {
        const HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE) {
            return false;
        }
        DWORD written = 0;
        const bool ok =
            WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
            written == text.size();
        CloseHandle(out);
        return ok && SetEnvironmentVariableW(L"SIMRADIO_SCENARIO", file.c_str()) != 0 &&
               Available() && Entries().reset() == 0;
    }

    static std::string Log() {
        const DWORD needed = Entries().log(nullptr, 0);
        std::string text(needed, '\0');
        Entries().log(text.data(), needed);
        text.resize(needed > 0 ? needed - 1 : 0);
        return text;
    }

    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        std::istringstream in(Log());
        std::string line;
        while (std::getline(in, line)) {
            lines.push_back(line);
        }
        return lines;
    }

    // The log lines that start with prefix.
    static std::vector<std::string> Calls(const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& line : LogLines()) {
            if (line.rfind(prefix, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    // WLAN lists handed out and not freed.
    static DWORD Outstanding() { return Entries().outstanding(); }

  private:
    struct Table {
        DWORD (*reset)() = nullptr;
        DWORD (*log)(char*, DWORD) = nullptr;
        DWORD (*outstanding)() = nullptr;
    };
    static const Table& Entries() {
        static const Table table = [] {
            Table t;
            wchar_t folder[MAX_PATH];
            const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
            if (length == 0 || length >= MAX_PATH) {
                return t;
            }
            const std::wstring path = std::wstring(folder, length) + L"\\simradio.dll";
            if (HMODULE engine = LoadLibraryW(path.c_str())) {
                t.reset = reinterpret_cast<DWORD (*)()>(
                    reinterpret_cast<void*>(GetProcAddress(engine, "SimRadioReset")));
                t.log = reinterpret_cast<DWORD (*)(char*, DWORD)>(
                    reinterpret_cast<void*>(GetProcAddress(engine, "SimRadioLog")));
                t.outstanding = reinterpret_cast<DWORD (*)()>(
                    reinterpret_cast<void*>(GetProcAddress(engine, "SimRadioOutstanding")));
                if (t.log == nullptr || t.outstanding == nullptr) {
                    t.reset = nullptr;
                }
            }
            return t;
        }();
        return table;
    }
};

}  // namespace simradio
