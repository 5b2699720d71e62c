// The tests that run the scan back ends against the simulated radio in the system folder: a
// fixture that skips when the stand-ins are not installed and plays a scenario from a file named
// after the running test, and the start-up choices the back ends are configured with.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <string>

#include "support/system_win.h"
#include "tests/simradio/sim_radio_control.h"

namespace zembrin::test {

class SimRadioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!simradio::Control::Available()) {
            GTEST_SKIP() << "the simulated radio is not installed in the system folder";
        }
    }

    // Points the stand-ins at the scenario and starts them over.
    static void Play(const std::string& text) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::wstring file = L"" ZEMBRIN_TEST_OUT "/";
        for (char c : name) {
            file.push_back(c == '/' ? L'_' : static_cast<wchar_t>(c));
        }
        file += L".scenario";
        ASSERT_TRUE(simradio::Control::Play(file, text)) << simradio::Control::Log();
    }

    // How many calls the stand-ins logged whose line starts with prefix.
    static std::size_t CountCalls(const std::string& prefix) {
        return simradio::Control::Calls(prefix).size();
    }
};

// The system version checks the back ends are given.
inline bool Vista() {
    return true;
}
inline bool BeforeVista() {
    return false;
}

// Library loaders the back ends are given: one that finds nothing (and counts its attempts), and
// one that finds the stand-in without WlanGetNetworkBssList in place of Wlanapi.dll.
inline int& MissingLoads() {
    static int count = 0;
    return count;
}
inline HMODULE LoadNothing(const wchar_t*) {
    ++MissingLoads();
    return nullptr;
}
inline HMODULE LoadClientWithoutBssList(const wchar_t* name) {
    return _wcsicmp(name, L"Wlanapi.dll") == 0 ? LoadSystemLibrary(L"wlanapi_nobss.dll") : nullptr;
}

}  // namespace zembrin::test
