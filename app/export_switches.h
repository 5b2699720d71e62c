// The switches of a run without a window that scans and writes the table to a file:
// "/export <file> [/format <name>] [/cycles <n>]". The word after "/export", "/format" and
// "/cycles" is that switch's value; switch words match whole, in any case, like the others.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/export.h"
#include "support/containers.h"

namespace zembrin {

inline constexpr std::u16string_view kExportSwitch = u"/export";
inline constexpr std::u16string_view kFormatSwitch = u"/format";
inline constexpr std::u16string_view kCyclesSwitch = u"/cycles";

inline constexpr int kDefaultExportCycles = 2;
inline constexpr int kMaxExportCycles = 100;

enum class ExportSwitchError {
    None,
    MissingFile,    // "/export" without a file after it
    MissingFormat,  // "/format" without a name after it
    UnknownFormat,  // a name that is none of the seven
    MissingCycles,  // "/cycles" without a number after it
    BadCycles,      // not a whole number from 1 to kMaxExportCycles
};

struct ExportSwitches {
    bool requested = false;  // "/export" is on the command line
    ExportSwitchError error = ExportSwitchError::None;
    std::u16string path;
    int format = kExportText;
    int cycles = kDefaultExportCycles;
    std::u16string badValue;  // the value an error is about, when there was one
};

// The format a format name stands for ("text", "tab", "tabular", "html", "html-vertical",
// "xml", "csv", in any case), or 0.
int ExportFormatByName(std::u16string_view name);

// The format a file name's extension chooses: ".csv" csv, ".xml" xml, ".htm" and ".html" html,
// anything else (no extension included) text.
int ExportFormatByExtension(std::u16string_view path);

// Reads the export switches from the split command line. Without "/export" nothing else is
// read (the other two switches mean nothing then). A value that is itself one of the three
// switch words counts as missing.
ExportSwitches ReadExportSwitches(const StringList& words);

// A short English sentence for a usage error (for the console).
std::u16string_view ExportSwitchErrorText(ExportSwitchError error);

}  // namespace zembrin
