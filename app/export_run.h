// What a run without a window that scans and writes the table to a file comes to: its exit
// codes, why no wireless interface could be read when none could, and the one line it leaves on
// the console it was started from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/export_switches.h"

namespace zembrin {

// Exit codes of an export run.
constexpr int kExitExportWritten = 0;
constexpr int kExitExportFault = 1;  // a fault stopped the run, or the list could not be made
constexpr int kExitExportUsage = 2;  // a switch without its value, or an unknown value
constexpr int kExitNothingRead = 3;  // no wireless interface could be read
constexpr int kExitNotWritten = 4;   // the file could not be written

// The system's code for a refused call (what newer systems answer while the program may not
// use the location).
constexpr std::uint32_t kAccessDeniedCode = 5;

// What the cycles of an export run saw of the wireless services.
struct ScanReadSummary {
    // The WLAN client was open while the cycles ran.
    bool clientOpen = false;
    // What opening a WLAN client answered when it failed; 0 when it opened or when there was no
    // WLAN library to ask.
    std::uint32_t openError = 0;
    // Interfaces delivered over all cycles, and those of them with at least one list read.
    int deliveries = 0;
    int readDeliveries = 0;
    // The error codes the list calls answered, in the order they came (calls that succeeded,
    // and calls that were not made, are left out).
    std::vector<std::uint32_t> callErrors;
};

enum class ReadProblem {
    None,           // at least one interface was read
    NoService,      // no WLAN client could be opened, and no other service named an interface
    NoAdapter,      // the service answered, but without a wireless interface
    AccessRefused,  // the interfaces' calls were refused
    CallsFailed,    // the interfaces' calls failed otherwise
};

struct ReadDiagnosis {
    ReadProblem problem = ReadProblem::None;
    // The system error code whose text goes with the problem; 0 for none.
    std::uint32_t error = 0;

    friend bool operator==(const ReadDiagnosis&, const ReadDiagnosis&) = default;
};

// Why nothing could be read, or ReadProblem::None when something was. A refusal anywhere names
// the problem before any other failure.
ReadDiagnosis DiagnoseRead(const ScanReadSummary& summary);

// The console lines. errorText is the system's "Error %d: %s" text (a trailing line break or
// blanks are dropped); empty for none.
std::u16string ExportUsageLine(const ExportSwitches& switches);
std::u16string ExportWrittenLine(std::size_t rows, std::u16string_view path);
std::u16string ExportNotWrittenLine(std::u16string_view path, std::u16string_view errorText);
std::u16string NothingReadLine(ReadProblem problem, std::u16string_view errorText);
std::u16string ExportFaultLine();
std::u16string NoListLine(std::u16string_view errorText);

}  // namespace zembrin
