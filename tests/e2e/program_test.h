// The fixture of the end-to-end cases: each case works in a folder of its own with its own copy
// of the program, starts copies there with a scenario for the simulated radio, and leaves a
// screenshot of the display beside them when a check fails. Copies still running at the end of
// a case are ended.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver.h"

namespace e2e {

// Columns of the network list.
constexpr int kSsid = 0;
constexpr int kLastSignal = 1;
constexpr int kDetections = 3;
constexpr int kMacAddress = 11;
constexpr int kCompany = 15;
constexpr int kColumnCount = 17;

// One adapter; four access points in cycle 1, a fifth from cycle 2 on, one of the first four
// only in cycle 1. "CafeOpen" is the only open network and so the best one.
extern const char kFourNetworksScenario[];

class ProgramTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts another copy of the program in this test's folder (a failed start fails the case);
    // wait for its window or rows through the copy.
    Program& Start(const std::wstring& arguments = L"",
                   const std::string& scenario = kFourNetworksScenario);

    std::unique_ptr<TestFolder> folder_;

  private:
    std::wstring WriteScenario(const std::string& text);

    std::vector<std::unique_ptr<Program>> programs_;
};

}  // namespace e2e
