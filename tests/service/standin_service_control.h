// The test side of the stand-in wireless service: registering tests/service/standin_service.exe
// in the prefix's service control manager under a service name, choosing how it behaves,
// starting and stopping it, and reading its log. The service name is shared by every test
// process of the prefix: hold a standin::Lock while the service exists.
#pragma once

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

namespace standin {

// The name the program restarts on the systems Wine stands for (major version above 5).
inline constexpr wchar_t kServiceName[] = L"Wlansvc";

// The stand-in's own control that ends it even when it refuses stop requests.
inline constexpr DWORD kQuitControl = 128;

struct Behaviour {
    DWORD stopDelayMs = 0;    // a stop request keeps the service stop-pending this long
    bool refuseStop = false;  // the service accepts no stop request
};

// Keeps the service tests of parallel test processes apart.
class Lock {
  public:
    Lock() : mutex_(CreateMutexW(nullptr, FALSE, L"ZembrinStandInServiceTest")) {
        if (mutex_) {
            WaitForSingleObject(mutex_, 120000);
        }
    }
    ~Lock() {
        if (mutex_) {
            ReleaseMutex(mutex_);
            CloseHandle(mutex_);
        }
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    HANDLE mutex_;
};

class Handle {
  public:
    explicit Handle(SC_HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() {
        if (handle_) {
            CloseServiceHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    SC_HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    SC_HANDLE handle_;
};

// The current state of the service (SERVICE_RUNNING, ...); 0 when it does not exist.
inline DWORD State(const std::wstring& name = kServiceName) {
    Handle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    Handle service(manager ? OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS)
                           : nullptr);
    SERVICE_STATUS status{};
    if (!service || !QueryServiceStatus(service.get(), &status)) {
        return 0;
    }
    return status.dwCurrentState;
}

inline bool WaitForState(DWORD state, DWORD timeoutMs, const std::wstring& name = kServiceName) {
    const DWORD start = GetTickCount();
    while (State(name) != state) {
        if (GetTickCount() - start >= timeoutMs) {
            return false;
        }
        Sleep(20);
    }
    return true;
}

// Stops the service if it runs and waits for the stopped state.
inline bool Stop(const std::wstring& name = kServiceName) {
    Handle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    Handle service(
        manager ? OpenServiceW(manager.get(), name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS)
                : nullptr);
    if (!service) {
        return false;
    }
    SERVICE_STATUS status{};
    if (QueryServiceStatus(service.get(), &status) && status.dwCurrentState == SERVICE_STOPPED) {
        return true;
    }
    ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
    return WaitForState(SERVICE_STOPPED, 30000, name);
}

inline bool Start(const std::wstring& name = kServiceName) {
    Handle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    Handle service(manager ? OpenServiceW(manager.get(), name.c_str(), SERVICE_START) : nullptr);
    return service && StartServiceW(service.get(), 0, nullptr) &&
           WaitForState(SERVICE_RUNNING, 30000, name);
}

// The service program's command line: the program, its log and its behaviour.
inline std::wstring CommandLine(const std::wstring& program,
                                const std::wstring& log,
                                const Behaviour& behaviour) {
    std::wstring line = L"\"" + program + L"\" --log \"" + log + L"\"";
    if (behaviour.stopDelayMs > 0) {
        line += L" --stop-delay " + std::to_wstring(behaviour.stopDelayMs);
    }
    if (behaviour.refuseStop) {
        line += L" --refuse-stop";
    }
    return line;
}

// Registers the service (or changes the registered one) to run program with its log and
// behaviour, empties the log and starts it. True once it runs.
inline bool Install(const std::wstring& program,
                    const std::wstring& log,
                    const Behaviour& behaviour = {},
                    const std::wstring& name = kServiceName) {
    Handle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) {
        return false;
    }
    const std::wstring command = CommandLine(program, log, behaviour);
    {
        Handle existing(OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS));
        if (existing) {
            if (State(name) != SERVICE_STOPPED) {
                SERVICE_STATUS status{};
                ControlService(existing.get(), kQuitControl, &status);
            }
            if (!WaitForState(SERVICE_STOPPED, 30000, name)) {
                return false;
            }
            if (!ChangeServiceConfigW(existing.get(), SERVICE_WIN32_OWN_PROCESS,
                                      SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, command.c_str(),
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
                return false;
            }
        } else {
            Handle created(CreateServiceW(
                manager.get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
            if (!created) {
                return false;
            }
        }
    }
    DeleteFileW(log.c_str());
    return Start(name);
}

// Ends the service (a refusing one through kQuitControl) and removes it from the manager.
inline bool Remove(const std::wstring& name = kServiceName) {
    Handle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    Handle service(manager ? OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS)
                           : nullptr);
    if (!service) {
        return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
    }
    SERVICE_STATUS status{};
    if (QueryServiceStatus(service.get(), &status) && status.dwCurrentState != SERVICE_STOPPED) {
        ControlService(service.get(), kQuitControl, &status);
        WaitForState(SERVICE_STOPPED, 30000, name);
    }
    return DeleteService(service.get()) != 0;
}

// The lines the service wrote to its log.
inline std::vector<std::string> LogLines(const std::wstring& log) {
    std::vector<std::string> lines;
    const HANDLE file = CreateFileW(log.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return lines;
    }
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    CloseHandle(file);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line.rfind("start ", 0) == 0 ? "start" : line);
    }
    return lines;
}

// A Windows path from a build path that may use forward slashes.
inline std::wstring WindowsPath(const char* path) {
    std::wstring text;
    for (const char* p = path; *p != '\0'; ++p) {
        text.push_back(*p == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    }
    return text;
}

}  // namespace standin
