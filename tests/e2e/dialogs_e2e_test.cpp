// End to end: find, the properties window and the column settings in the real program, driven
// from the outside with the simulated radio.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <optional>
#include <string>
#include <vector>

#include "program_test.h"
#include "resource_ids.h"

namespace e2e {
namespace {

constexpr wchar_t kDialogClass[] = L"#32770";

// The program's visible dialogs (the find dialog has no title of ours).
std::vector<HWND> ShownDialogs(const Program& app) {
    std::vector<HWND> shown;
    for (HWND window : app.Windows(kDialogClass)) {
        if (IsWindowVisible(window)) {
            shown.push_back(window);
        }
    }
    return shown;
}

struct ChildTexts {
    std::vector<std::wstring> labels;
    std::vector<std::wstring> values;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM context) {
    auto* texts = reinterpret_cast<ChildTexts*>(context);
    if (!IsWindowVisible(child)) {
        return TRUE;
    }
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (_wcsicmp(name, L"Edit") == 0) {
        texts->values.push_back(WindowText(child));
    } else if (_wcsicmp(name, L"Static") == 0) {
        texts->labels.push_back(WindowText(child));
    }
    return TRUE;
}

// Selects one item of a list view of the program (and no other).
bool SelectOnly(const Program& app, HWND list, int item) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = 0;
    if (!app.Exchange(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), state)) {
        return false;
    }
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    return app.Exchange(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), state).value_or(0) != 0;
}

bool Click(HWND dialog, int id) {
    return Send(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                reinterpret_cast<LPARAM>(Child(dialog, id)))
        .has_value();
}

// The bytes of the settings file's "Columns" value; empty when it is missing.
std::vector<int> StoredColumns(const TestFolder& folder) {
    std::vector<int> bytes;
    const std::optional<std::string> file = folder.ReadBytes(L"Zembrin.cfg");
    if (!file) {
        return bytes;
    }
    const std::size_t start = file->find("Columns=");
    if (start == std::string::npos) {
        return bytes;
    }
    const std::size_t end = file->find_first_of("\r\n", start);
    const std::string value = file->substr(start + 8, end - start - 8);
    for (std::size_t i = 0; i + 2 <= value.size(); i += 3) {
        bytes.push_back(std::stoi(value.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

TEST_F(ProgramTest, FindSelectsTheRowThatOnlyAHiddenColumnHolds) {
    Program& app = Start(L"/nosaveload");
    ASSERT_TRUE(app.WaitForRows(4));
    const int office = app.FindRow(kSsid, L"Office");
    ASSERT_GE(office, 0);
    const std::wstring mac = app.Cell(office, kMacAddress);
    ASSERT_FALSE(mac.empty());
    // The MAC address column is hidden; the first row is selected.
    Send(app.List(), LVM_SETCOLUMNWIDTH, kMacAddress, 0);
    ASSERT_TRUE(SelectOnly(app, app.List(), 0));

    ASSERT_TRUE(PressChord(app.Main(), {VK_CONTROL, 'F'}));
    ASSERT_TRUE(WaitUntil([&] { return ShownDialogs(app).size() == 1; }, 5000));
    HWND find = ShownDialogs(app)[0];

    // Accelerators of the main window still work while the find dialog has the focus: a second
    // Ctrl+F opens no second dialog, Ctrl+D deselects every row.
    ASSERT_TRUE(PressChord(find, {VK_CONTROL, 'F'}));
    ASSERT_TRUE(PressChord(find, {VK_CONTROL, 'D'}, false));
    EXPECT_TRUE(WaitUntil([&] { return app.SelectedCount() == 0; }, 5000));
    EXPECT_EQ(ShownDialogs(app).size(), 1u);

    // Type the address in lower case and press find next.
    std::wstring typed = mac;
    for (wchar_t& c : typed) {
        c = static_cast<wchar_t>(towlower(c));
    }
    ASSERT_TRUE(Send(Child(find, edt1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str())));
    ASSERT_TRUE(Click(find, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return app.SelectedCount() == 1; }, 5000));
    EXPECT_EQ(Send(app.List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), office);
    EXPECT_EQ(Send(app.List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), office);
    const std::optional<RECT> rect = app.ItemRect(office);
    RECT client{};
    GetClientRect(app.List(), &client);
    ASSERT_TRUE(rect.has_value());
    EXPECT_TRUE(rect->top >= 0 && rect->bottom <= client.bottom);

    // Closing the dialog gives the list the focus back; the find command opens it again.
    ASSERT_TRUE(Click(find, IDCANCEL));
    ASSERT_TRUE(WaitUntil([&] { return ShownDialogs(app).empty(); }, 5000));
    ASSERT_TRUE(PressChord(app.Main(), {VK_CONTROL, 'F'}));
    EXPECT_TRUE(WaitUntil([&] { return ShownDialogs(app).size() == 1; }, 5000));
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
}

TEST_F(ProgramTest, ADoubleClickOpensTheRowsProperties) {
    Program& app = Start(L"/nosaveload");
    ASSERT_TRUE(app.WaitForRows(4));
    const int home = app.FindRow(kSsid, L"HomeNet");
    ASSERT_GE(home, 0);
    // Hidden columns are in the form too.
    Send(app.List(), LVM_SETCOLUMNWIDTH, kDetections, 0);
    const std::optional<RECT> rect = app.SubItemRect(home, kSsid);
    ASSERT_TRUE(rect.has_value());
    POINT point{rect->left + 10, (rect->top + rect->bottom) / 2};
    ClientToScreen(app.List(), &point);
    SetForegroundWindow(app.Main());
    ClickScreen(point);
    ClickScreen(point);

    HWND dialog = app.WaitForDialog(L"属性");
    ASSERT_NE(dialog, nullptr);
    ChildTexts texts;
    EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&texts));
    ASSERT_EQ(texts.values.size(), static_cast<std::size_t>(kColumnCount));
    ASSERT_EQ(texts.labels.size(), static_cast<std::size_t>(kColumnCount));
    for (int column = 0; column < kColumnCount; ++column) {
        EXPECT_EQ(texts.labels[static_cast<std::size_t>(column)], app.HeaderText(column) + L":")
            << column;
        EXPECT_EQ(texts.values[static_cast<std::size_t>(column)], app.Cell(home, column)) << column;
    }
    EXPECT_EQ(texts.values[kSsid], L"HomeNet");

    ASSERT_TRUE(PressChord(dialog, {VK_ESCAPE}));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 5000));
    EXPECT_EQ(app.Close(), std::optional<DWORD>(0));
}

TEST_F(ProgramTest, ColumnSettingsHideAndMoveColumnsAndTheFileKeepsThem) {
    {
        Program& app = Start();
        ASSERT_TRUE(app.WaitForRows(4));
        // View, choose columns (its key N).
        ASSERT_TRUE(app.UseMenu('V', {'N'}));
        HWND dialog = app.WaitForDialog(L"列设置");
        ASSERT_NE(dialog, nullptr);
        HWND list = Child(dialog, IDC_COLUMNS_LIST);
        ASSERT_EQ(Send(list, LVM_GETITEMCOUNT, 0, 0), kColumnCount);
        // Hide the detections column, move the MAC address column up twice.
        ASSERT_TRUE(SelectOnly(app, list, kDetections));
        ASSERT_TRUE(Click(dialog, IDC_COLUMNS_HIDE));
        ASSERT_TRUE(SelectOnly(app, list, kMacAddress));
        ASSERT_TRUE(Click(dialog, IDC_COLUMNS_MOVE_UP));
        ASSERT_TRUE(Click(dialog, IDC_COLUMNS_MOVE_UP));
        ASSERT_TRUE(Click(dialog, IDOK));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 5000));

        EXPECT_EQ(app.ColumnWidth(kDetections), 0);
        EXPECT_EQ(app.ColumnOrder(kMacAddress), 9);
        EXPECT_EQ(app.ColumnOrder(9), 10);
        EXPECT_EQ(app.ColumnOrder(10), 11);
        ASSERT_EQ(app.Close(), std::optional<DWORD>(0));
    }
    const std::vector<int> bytes = StoredColumns(*folder_);
    ASSERT_EQ(bytes.size(), 68u);
    auto width = [&](int column) { return bytes[column * 4] | bytes[column * 4 + 1] << 8; };
    auto position = [&](int column) { return bytes[column * 4 + 2] | bytes[column * 4 + 3] << 8; };
    EXPECT_EQ(width(kDetections), 0);
    EXPECT_EQ(position(kMacAddress), 9);
    EXPECT_EQ(position(9), 10);
    EXPECT_EQ(width(kSsid), 100);
}

}  // namespace
}  // namespace e2e
