/*
 * Table-driven checks for the export run's messages: how a scan read summary is turned into a
 * problem and error code, and the console lines for written, failed, empty and faulted runs and
 * for usage errors. Each table row carries a label or input that is streamed on failure or
 * compared after Narrow, so a failing expectation shows which row it was.
 */
#include "app/export_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/test_text.h"

namespace zembrin {
namespace {

using test::Narrow;

// One diagnosis row: a label printed on failure, the read summary given to DiagnoseRead, and the
// problem and code expected back.
struct DiagnosisCase {
    const char* name;
    ScanReadSummary summary;
    ReadDiagnosis expected;
};

TEST(ExportRunTest, DiagnosisSaysWhyNothingWasRead) {
    using P = ReadProblem;
    // The rows follow the rules in order. Any interface read means no problem. With no interface
    // delivered, the client flag picks NoService (keeping its code, e.g. 1062) or NoAdapter (code
    // 0, even with stale errors). Otherwise code 5 anywhere in the list wins over earlier codes,
    // else the first code is taken.
    const DiagnosisCase cases[] = {
        // One interface read in any cycle is enough, whatever else failed.
        {"one read", {true, 0, 3, 1, {5, 5}}, {P::None, 0}},
        {"read without a client (the older service)", {false, 1062, 1, 1, {}}, {P::None, 0}},
        // No interface at all: the client decides between the service and the adapter.
        {"no client, open refused", {false, 1062, 0, 0, {}}, {P::NoService, 1062}},
        {"no client, no library", {false, 0, 0, 0, {}}, {P::NoService, 0}},
        {"client, no interface", {true, 0, 0, 0, {}}, {P::NoAdapter, 0}},
        {"client, no interface, stale errors", {true, 0, 0, 0, {5}}, {P::NoAdapter, 0}},
        // Interfaces delivered, nothing read: a refusal anywhere names the problem.
        {"refused", {true, 0, 2, 0, {5, 5}}, {P::AccessRefused, 5}},
        {"refused after another failure", {true, 0, 2, 0, {1062, 127, 5}}, {P::AccessRefused, 5}},
        {"other failure: the first code", {true, 0, 2, 0, {1062, 127}}, {P::CallsFailed, 1062}},
        {"no code (the older service)", {false, 0, 1, 0, {}}, {P::CallsFailed, 0}},
    };
    // Problem and code are checked separately, so both mismatches show up for one row.
    for (const DiagnosisCase& c : cases) {
        const ReadDiagnosis diagnosis = DiagnoseRead(c.summary);
        EXPECT_EQ(diagnosis.problem, c.expected.problem) << c.name;
        EXPECT_EQ(diagnosis.error, c.expected.error) << c.name;
    }
}

struct LineCase {
    std::u16string line;
    const char* expected;
};

TEST(ExportRunTest, ConsoleLinesSayWhatHappenedAndWhere) {
    using P = ReadProblem;
    // System error texts end in CR LF. The expected lines show them trimmed inside parentheses.
    const std::u16string_view denied = u"Error 5: Access is denied.\r\n";
    // Counts choose the noun: 1 gives "row", while 0 and 1234 give "rows". A trailing space before
    // the line break is trimmed too, as in the Error 50 row. A text of only a line break counts as
    // none, so CallsFailed then says no interface answered. P::None composes an empty line.
    const LineCase cases[] = {
        {ExportWrittenLine(0, u"C:\\logs\\net.csv"), "0 rows written to C:\\logs\\net.csv"},
        {ExportWrittenLine(1, u"C:\\n.xml"), "1 row written to C:\\n.xml"},
        {ExportWrittenLine(1234, u"n.txt"), "1234 rows written to n.txt"},
        // The system's text loses its line break; without one nothing is added.
        {ExportNotWrittenLine(u"C:\\ro\\n.csv", denied),
         "The file could not be written: C:\\ro\\n.csv (Error 5: Access is denied.)"},
        {ExportNotWrittenLine(u"n.csv", u""), "The file could not be written: n.csv"},
        {NothingReadLine(P::NoService, u"Error 1062: The service has not been started.\r\n"),
         "No wireless interface could be read: the wireless service is not available "
         "(Error 1062: The service has not been started.)"},
        {NothingReadLine(P::NoService, u""),
         "No wireless interface could be read: the wireless service is not available"},
        {NothingReadLine(P::NoAdapter, u""),
         "No wireless interface could be read: no wireless adapter was found"},
        {NothingReadLine(P::AccessRefused, denied),
         "No wireless interface could be read: access was refused (Error 5: Access is denied.); "
         "allow desktop apps to use the location in the privacy settings"},
        {NothingReadLine(P::CallsFailed, u"Error 50: The request is not supported. \r\n"),
         "No wireless interface could be read: the wireless service failed "
         "(Error 50: The request is not supported.)"},
        {NothingReadLine(P::CallsFailed, u"\r\n"),
         "No wireless interface could be read: no wireless interface answered"},
        {NothingReadLine(P::None, u""), ""},
        {NoListLine(u"Error 1400: Invalid window handle.\r\n"),
         "The list of networks could not be made; nothing was scanned (Error 1400: Invalid "
         "window handle.)"},
        {ExportFaultLine(), "A fault stopped the scan; nothing was written"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(Narrow(c.line), c.expected);
    }
}

// The refused value is appended after a colon; for MissingFile there is none, so nothing follows.
TEST(ExportRunTest, UsageLinesNameTheRefusedValue) {
    const struct {
        ExportSwitchError error;
        std::u16string badValue;
        const char* expected;
    } cases[] = {
        {ExportSwitchError::MissingFile, u"", "/export needs the name of the file to write"},
        {ExportSwitchError::UnknownFormat, u"pdf",
         "unknown format (use text, tab, tabular, html, html-vertical, xml or csv): pdf"},
        {ExportSwitchError::BadCycles, u"0", "/cycles takes a whole number from 1 to 100: 0"},
    };
    for (const auto& c : cases) {
        // Only requested, error and badValue are set, so the usage line is shown to depend on no
        // other field.
        ExportSwitches switches;
        switches.requested = true;
        switches.error = c.error;
        switches.badValue = c.badValue;
        EXPECT_EQ(Narrow(ExportUsageLine(switches)), c.expected);
    }
}

}  // namespace
}  // namespace zembrin
