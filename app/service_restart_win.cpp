#include "app/service_restart_win.h"

#include <atomic>
#include <utility>

#include "support/text_win.h"

namespace zembrin {

namespace {

// The manager's database of the services that are installed and running.
constexpr wchar_t kActiveDatabase[] = L"ServicesActive";
// Query status, start, stop, pause and continue.
constexpr DWORD kServiceAccess =
    SERVICE_QUERY_STATUS | SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE;
static_assert(kServiceAccess == 0x74);

template <typename Function>
bool Find(HMODULE library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return function != nullptr;
}

}  // namespace

bool ServiceFunctions::Complete() const {
    return openManager != nullptr && openService != nullptr && changeConfig != nullptr &&
           closeHandle != nullptr && queryConfig != nullptr && control != nullptr &&
           enumStatus != nullptr && start != nullptr && queryStatus != nullptr;
}

bool LoadServiceFunctions(ServiceFunctions& functions) {
    ModuleHandle library(LoadSystemLibrary(L"advapi32.dll"));
    if (!library) {
        return false;
    }
    ServiceFunctions found;
    HMODULE module = library.get();
    Find(module, "OpenSCManagerW", found.openManager);
    Find(module, "OpenServiceW", found.openService);
    Find(module, "ChangeServiceConfigW", found.changeConfig);
    Find(module, "CloseServiceHandle", found.closeHandle);
    Find(module, "QueryServiceConfigW", found.queryConfig);
    Find(module, "QueryServiceConfig2W", found.queryConfig2);
    Find(module, "ControlService", found.control);
    Find(module, "EnumServicesStatusW", found.enumStatus);
    Find(module, "StartServiceW", found.start);
    Find(module, "QueryServiceStatus", found.queryStatus);
    if (!found.Complete()) {
        return false;
    }
    found.advapi = std::move(library);
    functions = std::move(found);
    return true;
}

DWORD RestartService(const ServiceFunctions& functions,
                     const std::u16string& name,
                     StopPolling polling) {
    if (!functions.Complete()) {
        return ERROR_PROC_NOT_FOUND;
    }
    SC_HANDLE manager = functions.openManager(nullptr, kActiveDatabase, SC_MANAGER_CONNECT);
    if (manager == nullptr) {
        return GetLastError();
    }
    SC_HANDLE service = functions.openService(manager, WidePtr(name), kServiceAccess);
    if (service == nullptr) {
        const DWORD result = GetLastError();
        functions.closeHandle(manager);
        return result;
    }
    DWORD result = ERROR_SUCCESS;
    SERVICE_STATUS status{};
    if (!functions.control(service, SERVICE_CONTROL_STOP, &status)) {
        result = GetLastError();  // a refused stop: no start is tried
    } else {
        for (std::uint32_t poll = 0; poll < polling.polls; ++poll) {
            Sleep(polling.pauseMs);
            if (functions.queryStatus(service, &status) &&
                status.dwCurrentState == SERVICE_STOPPED) {
                break;
            }
        }
        // Also when the polls ran out: a service that still runs makes the start fail, and
        // that failure is the result.
        if (!functions.start(service, 0, nullptr)) {
            result = GetLastError();
        }
    }
    functions.closeHandle(service);
    functions.closeHandle(manager);
    return result;
}

// --- the worker ---

struct ServiceRestart::Job {
    ServiceFunctions functions;
    std::u16string name;
    StopPolling polling{};
    HWND window = nullptr;
    UINT message = 0;
    DWORD result = ERROR_INVALID_STATE;
    std::atomic<bool> abandoned{false};  // nobody waits for the result message any more
};

ServiceRestart::ServiceRestart() = default;

ServiceRestart::~ServiceRestart() {
    if (thread_ == nullptr) {
        return;
    }
    job_->abandoned = true;
    // Should the wait run out, the worker keeps the job (and the library) alive on its own.
    WaitForSingleObject(thread_, kExitWaitMs);
    CloseHandle(thread_);
}

DWORD WINAPI ServiceRestart::Worker(void* parameter) {
    const std::unique_ptr<std::shared_ptr<Job>> owner(
        static_cast<std::shared_ptr<Job>*>(parameter));
    Job& job = **owner;
    try {
        job.result = RestartService(job.functions, job.name, job.polling);
    } catch (...) {
        job.result = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!job.abandoned) {
        PostMessageW(job.window, job.message, job.result, 0);
    }
    return 0;
}

bool ServiceRestart::Start(ServiceFunctions functions,
                           std::u16string name,
                           HWND window,
                           UINT message,
                           StopPolling polling) {
    if (job_) {
        return false;
    }
    auto job = std::make_shared<Job>();
    job->functions = std::move(functions);
    job->name = std::move(name);
    job->polling = polling;
    job->window = window;
    job->message = message;
    auto parameter = std::make_unique<std::shared_ptr<Job>>(job);
    const HANDLE thread = CreateThread(nullptr, 0, Worker, parameter.get(), 0, nullptr);
    if (thread == nullptr) {
        const DWORD error = GetLastError();
        parameter.reset();
        job.reset();  // releases the library
        SetLastError(error);
        return false;
    }
    parameter.release();
    job_ = std::move(job);
    thread_ = thread;
    return true;
}

DWORD ServiceRestart::Finish() {
    if (!job_) {
        return ERROR_INVALID_STATE;
    }
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
    const DWORD result = job_->result;
    job_.reset();
    return result;
}

}  // namespace zembrin
