// Writes the samples that real readers check: for a network table whose SSIDs hold every byte
// value and tricky texts, and for a list of UTF-16 texts (markup characters, the degree sign,
// line breaks, CJK, characters XML cannot carry), the XML and comma-delimited exports from a
// real list view, and a JSON file of what the list shows: every visible cell as the control
// holds it, and as the ANSI code page turns it into bytes.
//
// Usage: export_samples <folder>   (a Windows path; the files are <list>.xml, .csv, .json)
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "report/export.h"
#include "report/export_file_win.h"
#include "report/list_view_win.h"
#include "resources/resource_ids.h"
#include "scan/network_entry.h"
#include "scan/network_table.h"
#include "support/file_win.h"
#include "support/language_win.h"
#include "support/system_services_win.h"
#include "support/text_win.h"
#include "tests/core/report_view_rows.h"
#include "tests/core/scan_test_records.h"

namespace zembrin {
namespace {

// A list of text rows titled like the network table.
class SampleList final : public ReportList {
  public:
    explicit SampleList(const Platform& platform)
        : ReportList(platform, std::make_unique<RowArray<test::TextRow>>()) {
        SetTitleId(IDS_NETWORK_LIST);
    }
};

void AppendJsonString(std::string& out, std::u16string_view text) {
    static const char kDigits[] = "0123456789abcdef";
    out.push_back('"');
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out.push_back(kDigits[(c >> shift) & 0xF]);
            }
        }
    }
    out.push_back('"');
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : bytes) {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0xF]);
    }
    return out;
}

std::string Ansi(std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_ACP, 0, AsWide(text).data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    WideCharToMultiByte(CP_ACP, 0, AsWide(text).data(), length, bytes.data(), needed, nullptr,
                        nullptr);
    return bytes;
}

// Exports the view's rows as XML and CSV and writes what the list view shows beside them.
bool WriteSamples(ReportListView& view, const std::u16string& folder, const std::u16string& name) {
    const std::u16string base = folder + u"\\" + name;
    if (!WriteRowsToFile(view, base + u".xml", {kExportXml, false, false}).Succeeded() ||
        !WriteRowsToFile(view, base + u".csv", {kExportCommaDelimited, false, false}).Succeeded()) {
        return false;
    }
    view.ComputeVisibleColumns();
    std::string json = "{\"acp\": " + std::to_string(GetACP()) + ", \"rows\": [";
    std::string ansi = "], \"ansi\": [";
    for (int item = 0; item < view.ItemCount(); ++item) {
        json += item == 0 ? "[" : ", [";
        ansi += item == 0 ? "[" : ", [";
        bool first = true;
        for (int column : view.VisibleColumns()) {
            wchar_t text[1100] = {};
            ListView_GetItemText(view.Window(), item, column, text, 1100);
            json += first ? "" : ", ";
            ansi += first ? "\"" : ", \"";
            first = false;
            AppendJsonString(json, AsText(text));
            ansi += Hex(Ansi(AsText(text))) + "\"";
        }
        json += "]";
        ansi += "]";
    }
    json += ansi + "]}\n";
    FileHandle file = CreateForWrite(base + u".json");
    return file && WriteData(file.Get(), json.data(), json.size());
}

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

}  // namespace
}  // namespace zembrin

int wmain(int argc, wchar_t** argv) {
    using namespace zembrin;
    if (argc < 2) {
        std::fprintf(stderr, "usage: export_samples <folder>\n");
        return 2;
    }
    const std::u16string folder = ToText(argv[1]);
    CreateDirectoryW(argv[1], nullptr);

    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    const HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (parent == nullptr) {
        std::fprintf(stderr, "no window (is there a display?)\n");
        return 1;
    }
    const SystemServices services;
    const Platform platform = services.Get();
    const auto makeListView = [parent] {
        return CreateWindowExW(0, WC_LISTVIEWW, L"", kListViewStyle, 0, 0, kListViewWidth,
                               kListViewHeight, parent, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    };

    // The network table: SSIDs of every byte value (32 to an SSID, the zero byte last, since an
    // SSID ends at a zero), markup characters, a degree sign, line breaks and GBK bytes.
    std::vector<std::string> ssids;
    for (int start = 0; start < 256; start += 32) {
        std::string ssid;
        for (int value = start; value < start + 32; ++value) {
            if (value != 0) {
                ssid.push_back(static_cast<char>(value));
            }
        }
        if (start == 0) {
            ssid.push_back('\0');
        }
        ssids.push_back(ssid);
    }
    ssids.push_back("a<b & \"c\", d>e");
    ssids.push_back(
        "5\xB0"
        "C room");
    ssids.push_back("line\nbreak\r\nand\rreturn");
    ssids.push_back(Bytes({0xCE, 0xD2, 0xB5, 0xC4, 0xBC, 0xD2}));
    std::vector<BssRecord> records;
    std::uint8_t last = 0;
    for (const std::string& ssid : ssids) {
        test::BssSpec spec;
        spec.ssid = ssid;
        spec.mac = {0x00, 0x11, 0x22, 0x33, 0x44, ++last};
        spec.rssi = -40 - last;
        spec.quality = 60;
        spec.frequency = 2437000;
        records.push_back(test::MakeBss(spec));
    }
    NetworkTable table(platform);
    SnapshotLists lists;
    lists.BssList = std::span<const BssRecord>(records);
    table.SetSnapshotLists(lists);
    table.MergeSnapshot();
    ReportListView networkView(table);
    networkView.Attach(makeListView(), MakeColumnTable(kNetworkColumns));
    networkView.InsertColumns();
    networkView.SyncListView();

    // A list of UTF-16 texts.
    SampleList samples(platform);
    const std::u16string texts[] = {
        u"a<b & c>d \"quoted\", 'single'",
        u"5\u00B0 \u00E9\u00FC\u00DF",
        u"one\ntwo\r\nthree\rfour\tfive",
        u"频道频率 无线网络列表",
        u"\U0001F600 smile",
        std::u16string(u"ctl \x01\x08\x0B\x0C\x1F end"),
        std::u16string(u"lone ") + char16_t(0xD83D) + u" and " + char16_t(0xDE00) + u" \uFFFE",
        u"",
        u" leading blank",
        u"\"\"",
        u",",
    };
    std::size_t index = 0;
    for (const std::u16string& sample : texts) {
        test::TextRow row;
        for (int column = 0; column < kReportColumnCount; ++column) {
            row.Texts[static_cast<std::size_t>(column)] =
                texts[(index + static_cast<std::size_t>(column)) % std::size(texts)];
        }
        row.Texts[0] = sample;
        samples.AddRow(row);
        ++index;
    }
    ReportListView sampleView(samples);
    sampleView.Attach(makeListView(), MakeColumnTable(kNetworkColumns));
    sampleView.InsertColumns();
    sampleView.SyncListView();

    const bool written = WriteSamples(networkView, folder, u"networks") &&
                         WriteSamples(sampleView, folder, u"texts");
    DestroyWindow(parent);
    if (!written) {
        std::fprintf(stderr, "the samples could not be written\n");
        return 1;
    }
    return 0;
}
