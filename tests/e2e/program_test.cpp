#include "program_test.h"

#include <cstdio>

namespace e2e {

const char kFourNetworksScenario[] =
    "interface 1 {6B1D8F6E-0D0A-4C1B-9E51-2F3C4D5E6F70} description=\"Simulated adapter\"\n"
    "ap 1 ssid=\"CafeOpen\" bssid=00:11:22:33:44:01 rssi=-60/-70 channel=6 auth=open "
    "cipher=none\n"
    "ap 1 ssid=\"HomeNet\" bssid=00:50:F2:00:00:02 rssi=-50 channel=1 auth=wpa2-psk cipher=ccmp\n"
    "ap 1 ssid=\"Office\" bssid=00:50:F2:00:00:03 rssi=-75 channel=11 auth=wpa2 cipher=ccmp\n"
    "ap 1 ssid=\"Vanishing\" bssid=00:50:F2:00:00:04 rssi=-80 channel=3 auth=wpa-psk cipher=tkip "
    "cycles=1\n"
    "ap 1 ssid=\"LateComer\" bssid=00:50:F2:00:00:05 rssi=-65 channel=36 auth=wpa2-psk "
    "cipher=ccmp cycles=2-\n";

namespace {

// The case's name as a plain folder name.
std::wstring TestName() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return Widen(name);
}

}  // namespace

void ProgramTest::SetUp() {
    folder_ = std::make_unique<TestFolder>(TestName());
    ASSERT_TRUE(folder_->Ok()) << "cannot prepare " << Narrow(folder_->Path());
}

void ProgramTest::TearDown() {
    if (HasFailure()) {
        const std::wstring shot = folder_->File(L"failure.bmp");
        SaveScreen(shot);
        std::printf("screenshot of the failure: %s\n", Narrow(shot).c_str());
    }
    for (auto& program : programs_) {
        program->Run().End();
    }
}

std::wstring ProgramTest::WriteScenario(const std::string& text) {
    folder_->WriteText(L"scenario.txt", text);
    return folder_->File(L"scenario.txt");
}

Program& ProgramTest::Start(const std::wstring& arguments, const std::string& scenario) {
    programs_.push_back(std::make_unique<Program>());
    Program& program = *programs_.back();
    EXPECT_TRUE(program.Start(folder_->ProgramFile(), arguments, WriteScenario(scenario)));
    return program;
}

}  // namespace e2e
