// Restarting the wireless configuration service through the service control manager: the
// functions of advapi32.dll (loaded from the system folder for one restart and released after
// it), the stop, wait and start, and the worker thread that runs them away from the
// user-interface thread and hands the result to a window.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/service_restart.h"
#include "support/system_win.h"

namespace zembrin {

// The entry points of advapi32.dll looked up by name. Only OpenSCManagerW, OpenServiceW,
// ControlService, QueryServiceStatus, StartServiceW and CloseServiceHandle are called; the
// others take part in the presence test.
struct ServiceFunctions {
    ModuleHandle advapi;  // null when the table was filled by hand (tests)
    decltype(&OpenSCManagerW) openManager = nullptr;
    decltype(&OpenServiceW) openService = nullptr;
    decltype(&ChangeServiceConfigW) changeConfig = nullptr;
    decltype(&CloseServiceHandle) closeHandle = nullptr;
    decltype(&QueryServiceConfigW) queryConfig = nullptr;
    decltype(&QueryServiceConfig2W) queryConfig2 = nullptr;  // not required
    decltype(&ControlService) control = nullptr;
    decltype(&EnumServicesStatusW) enumStatus = nullptr;
    decltype(&StartServiceW) start = nullptr;
    decltype(&QueryServiceStatus) queryStatus = nullptr;

    // Every required entry point is there.
    bool Complete() const;
};

// Loads advapi32.dll from the system folder and looks up the ten names. True when all but
// QueryServiceConfig2W were found; otherwise the library is released again and functions is
// left as it was.
bool LoadServiceFunctions(ServiceFunctions& functions);

// Stops the service and starts it again: connect to the manager's active database, open the
// service for query, start, stop and pause, ask it to stop, poll for the stopped state as
// polling says, then start it (also when the polls ran out). A refused stop ends the restart
// before any start. Closes what it opened. 0, or the system error code of the failing step.
DWORD RestartService(const ServiceFunctions& functions,
                     const std::u16string& name,
                     StopPolling polling = kStopPolling);

// One restart at a time on a worker thread. The result goes to a window as a posted message
// (wParam = the error code, 0 for success); the library is released when the restart has
// ended and Finish has taken the result, or when this object ends.
class ServiceRestart {
  public:
    ServiceRestart();
    // Waits, up to kExitWaitMs, for a restart that still runs: the service it stopped is
    // started again before the program ends. Its result message is not sent any more.
    ~ServiceRestart();
    ServiceRestart(const ServiceRestart&) = delete;
    ServiceRestart& operator=(const ServiceRestart&) = delete;

    // The longest wait of the destructor. The polls take about 2.5 s where a pause of 1 ms lasts
    // 1 ms and up to 40 s where it lasts a clock tick of 15.6 ms.
    static constexpr DWORD kExitWaitMs = 45000;

    // Starts RestartService(name) on a worker thread; message goes to window when it has ended.
    // False (nothing runs, functions are released) when a restart runs already or no thread
    // could be made (the last error says why).
    bool Start(ServiceFunctions functions,
               std::u16string name,
               HWND window,
               UINT message,
               StopPolling polling = kStopPolling);
    // From Start until Finish.
    bool Running() const { return job_ != nullptr; }
    // On the result message: the restart's result, once its worker has ended; the library is
    // released. ERROR_INVALID_STATE when none was started.
    DWORD Finish();

  private:
    struct Job;
    static DWORD WINAPI Worker(void* parameter);

    std::shared_ptr<Job> job_;
    HANDLE thread_ = nullptr;
};

}  // namespace zembrin
