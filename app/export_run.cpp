/*
 * Turns what an export run's scan cycles saw into a ReadDiagnosis, and builds the single console
 * line for each outcome. System error texts are trimmed and appended in parentheses after a line's
 * own words.
 */
#include "app/export_run.h"

#include <algorithm>

#include "support/text_util.h"

namespace zembrin {

namespace {

// The system's text without the line break it ends with.
std::u16string_view TrimmedErrorText(std::u16string_view text) {
    // Strips trailing CR, LF and blanks, so "Access is denied.\r\n" becomes "Access is denied.".
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
        text.remove_suffix(1);
    }
    return text;
}

// " (text)" after a line's own words, nothing without a text.
void AppendErrorText(std::u16string& line, std::u16string_view errorText) {
    const std::u16string_view text = TrimmedErrorText(errorText);
    if (!text.empty()) {
        line += u" (";
        line += text;
        line += u')';
    }
}

}  // namespace

ReadDiagnosis DiagnoseRead(const ScanReadSummary& summary) {
    // One interface with a read list means success, even when other calls failed.
    if (summary.readDeliveries > 0) {
        return {};
    }
    // With no interface delivered, a client that never opened gives NoService with its open error.
    // An open client that named no interface gives NoAdapter.
    if (summary.deliveries == 0) {
        if (!summary.clientOpen) {
            return {ReadProblem::NoService, summary.openError};
        }
        return {ReadProblem::NoAdapter, 0};
    }
    const std::vector<std::uint32_t>& errors = summary.callErrors;
    // For example, callErrors {87, 5} gives AccessRefused with 5, while {87, 1168} gives
    // CallsFailed with 87, the first code.
    if (std::find(errors.begin(), errors.end(), kAccessDeniedCode) != errors.end()) {
        return {ReadProblem::AccessRefused, kAccessDeniedCode};
    }
    // Interfaces delivered but none read and no error recorded yields CallsFailed with code 0.
    return {ReadProblem::CallsFailed, errors.empty() ? 0 : errors.front()};
}

std::u16string ExportUsageLine(const ExportSwitches& switches) {
    std::u16string line(ExportSwitchErrorText(switches.error));
    // The offending value follows the switch error's text after ": ".
    if (!switches.badValue.empty()) {
        line += u": ";
        line += switches.badValue;
    }
    return line;
}

std::u16string ExportWrittenLine(std::size_t rows, std::u16string_view path) {
    std::u16string line = DecimalText(static_cast<long long>(rows));
    // Only exactly one row takes the singular: 1 gives "1 row written to", while 0 gives "0 rows
    // written to".
    line += rows == 1 ? u" row written to " : u" rows written to ";
    line += path;
    return line;
}

std::u16string ExportNotWrittenLine(std::u16string_view path, std::u16string_view errorText) {
    std::u16string line = u"The file could not be written: ";
    line += path;
    AppendErrorText(line, errorText);
    return line;
}

std::u16string NothingReadLine(ReadProblem problem, std::u16string_view errorText) {
    std::u16string line = u"No wireless interface could be read: ";
    switch (problem) {
        case ReadProblem::None:
            // An empty line, which WriteConsoleErrorLine skips.
            return {};
        case ReadProblem::NoService:
            line += u"the wireless service is not available";
            AppendErrorText(line, errorText);
            break;
        case ReadProblem::NoAdapter:
            line += u"no wireless adapter was found";
            AppendErrorText(line, errorText);
            break;
        case ReadProblem::AccessRefused:
            line += u"access was refused";
            AppendErrorText(line, errorText);
            // The privacy hint comes after the parenthesised error text.
            line += u"; allow desktop apps to use the location in the privacy settings";
            break;
        case ReadProblem::CallsFailed:
            // An empty or blank error text means no code came back, hence the "no wireless
            // interface answered" wording; any text selects "the wireless service failed".
            line += TrimmedErrorText(errorText).empty() ? u"no wireless interface answered"
                                                        : u"the wireless service failed";
            AppendErrorText(line, errorText);
            break;
    }
    return line;
}

std::u16string ExportFaultLine() {
    return u"A fault stopped the scan; nothing was written";
}

std::u16string NoListLine(std::u16string_view errorText) {
    std::u16string line = u"The list of networks could not be made; nothing was scanned";
    AppendErrorText(line, errorText);
    return line;
}

}  // namespace zembrin
