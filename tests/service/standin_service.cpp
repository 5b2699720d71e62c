// A stand-in for the system's wireless service, for tests under Wine: a service program that the
// service control manager starts and stops like any other, and that writes what happened to it
// into a log file. Its command line (the service's binary path) chooses how it behaves:
//
//   standin_service.exe --log <file> [--stop-delay <ms>] [--refuse-stop]
//
// --stop-delay: a stop request keeps the service in the stop-pending state that long first.
// --refuse-stop: the service does not accept stop requests at all (control 128 still ends it).
//
// Log lines: "start <process id>", "stop-request", "stopped".
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// A control of the service's own range that ends it even when it refuses stop requests.
constexpr DWORD kQuitControl = 128;

SERVICE_STATUS_HANDLE gStatusHandle = nullptr;
SERVICE_STATUS gStatus{};
HANDLE gStopEvent = nullptr;
std::wstring gLogPath;
DWORD gStopDelayMs = 0;
bool gRefuseStop = false;
bool gQuitting = false;

void Log(const char* line) {
    if (gLogPath.empty()) {
        return;
    }
    const HANDLE file = CreateFileW(gLogPath.c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    std::string text = line;
    text += '\n';
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

void SetState(DWORD state, DWORD waitHint = 0) {
    gStatus.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    gStatus.dwCurrentState = state;
    gStatus.dwControlsAccepted = state == SERVICE_RUNNING && !gRefuseStop ? SERVICE_ACCEPT_STOP : 0;
    gStatus.dwWin32ExitCode = NO_ERROR;
    gStatus.dwWaitHint = waitHint;
    ++gStatus.dwCheckPoint;
    SetServiceStatus(gStatusHandle, &gStatus);
}

DWORD WINAPI Handler(DWORD control, DWORD, void*, void*) {
    switch (control) {
        case SERVICE_CONTROL_STOP:
            if (gRefuseStop) {
                return ERROR_CALL_NOT_IMPLEMENTED;
            }
            Log("stop-request");
            SetState(SERVICE_STOP_PENDING, gStopDelayMs + 1000);
            SetEvent(gStopEvent);
            return NO_ERROR;
        case kQuitControl:
            // Ends the service whatever it was told, so that a test can remove a refusing one.
            gQuitting = true;
            SetState(SERVICE_STOP_PENDING, 1000);
            SetEvent(gStopEvent);
            return NO_ERROR;
        case SERVICE_CONTROL_INTERROGATE:
            return NO_ERROR;
        default:
            return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void ReadArguments(int count, wchar_t** words) {
    for (int i = 1; i < count; ++i) {
        const std::wstring word = words[i];
        if (word == L"--log" && i + 1 < count) {
            gLogPath = words[++i];
        } else if (word == L"--stop-delay" && i + 1 < count) {
            gStopDelayMs = static_cast<DWORD>(std::wcstoul(words[++i], nullptr, 10));
        } else if (word == L"--refuse-stop") {
            gRefuseStop = true;
        }
    }
}

void WINAPI ServiceMain(DWORD count, wchar_t** words) {
    // The manager passes the service's own name first.
    gStatusHandle = RegisterServiceCtrlHandlerExW(count > 0 ? words[0] : L"", Handler, nullptr);
    if (gStatusHandle == nullptr) {
        return;
    }
    gStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetState(SERVICE_START_PENDING, 1000);
    const std::string started = "start " + std::to_string(GetCurrentProcessId());
    Log(started.c_str());
    SetState(SERVICE_RUNNING);
    WaitForSingleObject(gStopEvent, INFINITE);
    if (gStopDelayMs > 0 && !gQuitting) {
        Sleep(gStopDelayMs);
    }
    Log("stopped");
    SetState(SERVICE_STOPPED);
}

}  // namespace

int wmain(int count, wchar_t** words) {
    ReadArguments(count, words);
    wchar_t name[] = L"";
    const SERVICE_TABLE_ENTRYW table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherW(table) ? 0 : 1;
}
