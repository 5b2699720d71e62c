#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "app/settings_win.h"
#include "report/column_layout.h"
#include "support/hex.h"
#include "support/text_win.h"
#include "tests/common/test_files_win.h"
#include "tests/common/test_text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zembrin {
namespace {

std::u16string Text16(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

bool Exists(const std::u16string& path) {
    return GetFileAttributesW(WidePtr(path)) != INVALID_FILE_ATTRIBUTES;
}

// A hand-edited settings file: other sections, keys of other versions, and values of ours.
constexpr std::string_view kHandEditedFile =
    "[Window]\r\nX=1\r\n"
    "[General]\r\nHandAdded=5\r\nUpdateRate=2\r\nTrayIcon=1\r\nFutureKey=abc\r\n"
    "[Zzz]\r\nY=2\r\n";

// Each test works in a folder of its own under the test output folder (tests run in parallel).
class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = Text16(ZEMBRIN_TEST_OUT) + u"\\settings_" +
                  Text16(std::to_string(GetCurrentProcessId())) + u"_" + Text16(name);
        CreateDirectoryW(WidePtr(folder_), nullptr);
        path_ = folder_ + u"\\Zembrin.cfg";

        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"SettingsTestWindow";
        RegisterClassW(&windowClass);
    }

    void TearDown() override {
        if (window_) {
            DestroyWindow(window_);
        }
        for (const std::u16string& name : {path_, path_ + u".new"}) {
            SetFileAttributesW(WidePtr(name), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(WidePtr(name));
            RemoveDirectoryW(WidePtr(name));
        }
        RemoveDirectoryW(WidePtr(folder_));
    }

    // The main window as it is created: at 0,0, 640 x 480, not yet shown.
    HWND MainWindow() {
        if (!window_) {
            window_ = CreateWindowExW(0, L"SettingsTestWindow", L"", WS_OVERLAPPEDWINDOW, 0, 0, 640,
                                      480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        }
        return window_;
    }

    RECT WindowRect() {
        RECT rect{};
        GetWindowRect(MainWindow(), &rect);
        return rect;
    }

    std::u16string folder_;
    std::u16string path_;
    HWND window_ = nullptr;
};

Settings Scrambled() {
    Settings settings;
    for (const SettingKey& key : kSettingKeys) {
        settings.*key.field = 77;
    }
    return settings;
}

TEST_F(SettingsFileTest, FreshStartGivesTheDefaultsAndCreatesNoFile) {
    Settings settings = Scrambled();
    LayoutEntries layout{};
    layout[0] = {100, 0};
    SortKey key = 0;
    bool apply = true;
    SettingsPass pass;
    pass.settings = &settings;
    pass.window = MainWindow();
    pass.persistLayout = [&](SettingsStore& store) { apply = ExchangeLayout(store, layout, key); };

    EXPECT_TRUE(LoadOrSaveSettings(SettingsDirection::Load, false, path_, pass));
    EXPECT_EQ(settings, Settings{});
    EXPECT_EQ(settings.ShowInfoTip, 1);
    EXPECT_EQ(settings.SortOnEveryUpdate, 1);
    EXPECT_EQ(settings.MarkBestNetwork, 1);
    EXPECT_EQ(settings.ShowGridLines, 0);
    EXPECT_EQ(settings.TrayIcon, 0);
    EXPECT_EQ(settings.BeepOnNewNetwork, 0);
    EXPECT_EQ(settings.UpdateRate, 1);
    EXPECT_EQ(settings.AutoRefreshRate, 10);
    EXPECT_FALSE(apply);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(pass.showState, 0);
    const RECT rect = WindowRect();
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 640);
    EXPECT_FALSE(Exists(path_));
}

TEST_F(SettingsFileTest, SaveLeavesExactlyOurKeysInOrder) {
    ASSERT_TRUE(test::WriteFileBytes(path_, kHandEditedFile));
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    placement.showCmd = SW_HIDE;
    placement.rcNormalPosition = {30, 40, 830, 640};
    ASSERT_TRUE(SetWindowPlacement(MainWindow(), &placement));
    WINDOWPLACEMENT current{};
    current.length = sizeof(current);
    ASSERT_TRUE(GetWindowPlacement(MainWindow(), &current));
    std::array<std::uint8_t, sizeof(current)> placementBytes{};
    std::memcpy(placementBytes.data(), &current, sizeof(current));

    Settings settings;
    settings.TrayIcon = 1;
    settings.SaveFilterIndex = 4;
    settings.UpdateRate = 2;
    settings.AutoRefreshRate = 20;
    settings.BeepOnNewNetwork = 1;
    LayoutEntries layout;
    for (std::size_t c = 0; c < layout.size(); ++c) {
        layout[c] = {static_cast<std::int16_t>(c == 0 ? 100 : 80), static_cast<std::int16_t>(c)};
    }
    SortKey key = 4097;
    SettingsPass pass;
    pass.settings = &settings;
    pass.window = MainWindow();
    pass.persistLayout = [&](SettingsStore& store) { ExchangeLayout(store, layout, key); };

    ASSERT_TRUE(LoadOrSaveSettings(SettingsDirection::Save, false, path_, pass));

    const std::string columns = test::Narrow(EncodeHexBytes(LayoutToBytes(layout)));
    ASSERT_EQ(columns.size(), 203u);
    ASSERT_EQ(columns.substr(0, 35), "64 00 00 00 50 00 01 00 50 00 02 00");
    const std::string expected =
        "[General]\r\n"
        "TrayIcon=1\r\n"
        "ShowGridLines=0\r\n"
        "SaveFilterIndex=4\r\n"
        "ShowInfoTip=1\r\n"
        "AutoRefresh=1\r\n"
        "AutoRefreshRate=20\r\n"
        "SortOnEveryUpdate=1\r\n"
        "MarkBestNetwork=1\r\n"
        "UpdateRate=2\r\n"
        "BeepOnNewNetwork=1\r\n"
        "WinPos=" +
        test::Narrow(EncodeHexBytes(placementBytes)) +
        "\r\n"
        "Columns=" +
        columns +
        "\r\n"
        "Sort=4097\r\n";
    EXPECT_EQ(test::ReadFileBytes(path_), expected);
    EXPECT_EQ(test::ReadFileBytes(path_).value_or("").find("WinPos=2C 00 00 00 "),
              expected.find("WinPos="));
    EXPECT_FALSE(Exists(path_ + u".new"));
}

TEST_F(SettingsFileTest, SavedSettingsComeBack) {
    Settings saved;
    saved.ShowGridLines = 1;
    saved.ShowInfoTip = 0;
    saved.AutoRefreshRate = -5;
    saved.UpdateRate = 0;
    saved.SaveFilterIndex = 7;
    ASSERT_TRUE(SetWindowPos(MainWindow(), nullptr, 120, 60, 700, 500, SWP_NOZORDER));
    SettingsPass save;
    save.settings = &saved;
    save.window = MainWindow();
    ASSERT_TRUE(LoadOrSaveSettings(SettingsDirection::Save, false, path_, save));
    ASSERT_TRUE(SetWindowPos(MainWindow(), nullptr, 0, 0, 640, 480, SWP_NOZORDER));

    Settings loaded = Scrambled();
    SettingsPass load;
    load.settings = &loaded;
    load.window = MainWindow();
    ASSERT_TRUE(LoadOrSaveSettings(SettingsDirection::Load, false, path_, load));
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(load.showState, SW_SHOWNORMAL);
    const RECT rect = WindowRect();
    EXPECT_EQ(rect.left, 120);
    EXPECT_EQ(rect.top, 60);
    EXPECT_EQ(rect.right - rect.left, 700);
    EXPECT_EQ(rect.bottom - rect.top, 500);
}

TEST_F(SettingsFileTest, StoredPlacementIsCheckedBeforeUse) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(screenWidth, 200);
    struct Case {
        const char* what;
        PlacementRecord placement;
        int storedBytes;  // how many bytes of it the value holds
        bool applied;     // the rectangle
        int showState;    // kept on its own
    };
    const auto make = [](int show, int left, int top, int right, int bottom) {
        PlacementRecord p;
        p.Length = 44;
        p.ShowState = show;
        p.Left = left;
        p.Top = top;
        p.Right = right;
        p.Bottom = bottom;
        return p;
    };
    const Case cases[] = {
        {"usable", make(SW_SHOWNORMAL, 100, 50, 740, 530), 44, true, SW_SHOWNORMAL},
        {"maximized", make(SW_SHOWMAXIMIZED, 100, 50, 740, 530), 44, true, SW_SHOWMAXIMIZED},
        {"left edge off screen", make(1, screenWidth - 20, 50, screenWidth + 600, 530), 44, false,
         1},
        {"top off screen", make(1, 100, screenHeight - 20, 740, screenHeight + 400), 44, false, 1},
        {"maximized off screen",
         make(SW_SHOWMAXIMIZED, screenWidth - 20, 50, screenWidth + 600, 530), 44, false,
         SW_SHOWMAXIMIZED},
        {"maximized too small", make(SW_SHOWMAXIMIZED, 100, 50, 110, 60), 44, false,
         SW_SHOWMAXIMIZED},
        {"zero show state", make(0, 100, 50, 740, 530), 44, false, 0},
        {"too narrow", make(1, 100, 50, 120, 530), 44, false, 1},
        // The value stops inside the normal rectangle: its bottom stays 0.
        {"short value", make(1, 100, 50, 740, 530), 40, false, 1},
        // The value stops before the show state.
        {"shorter value", make(SW_SHOWMAXIMIZED, 100, 50, 740, 530), 8, false, 0},
    };
    for (const Case& c : cases) {
        const auto bytes = PlacementToBytes(c.placement);
        const std::string value =
            test::Narrow(EncodeHexBytes(std::span<const std::uint8_t>(bytes).first(c.storedBytes)));
        ASSERT_TRUE(test::WriteFileBytes(path_, "[General]\r\nWinPos=" + value + "\r\n"));
        ASSERT_TRUE(SetWindowPos(MainWindow(), nullptr, 0, 0, 640, 480, SWP_NOZORDER));

        Settings settings;
        SettingsPass pass;
        pass.settings = &settings;
        pass.window = MainWindow();
        LoadOrSaveSettings(SettingsDirection::Load, false, path_, pass);
        const RECT rect = WindowRect();
        EXPECT_EQ(pass.showState, c.showState) << c.what;
        if (c.applied) {
            EXPECT_EQ(rect.left, 100) << c.what;
            EXPECT_EQ(rect.top, 50) << c.what;
            EXPECT_EQ(rect.right, 740) << c.what;
            EXPECT_EQ(rect.bottom, 530) << c.what;
        } else {
            EXPECT_EQ(rect.left, 0) << c.what;
            EXPECT_EQ(rect.top, 0) << c.what;
            EXPECT_EQ(rect.right, 640) << c.what;
            EXPECT_EQ(rect.bottom, 480) << c.what;
        }
    }
}

TEST_F(SettingsFileTest, NoSaveLoadNeitherReadsNorWrites) {
    ASSERT_TRUE(test::WriteFileBytes(path_, kHandEditedFile));
    Settings settings = Scrambled();
    bool layoutTouched = false;
    SettingsPass pass;
    pass.settings = &settings;
    pass.window = MainWindow();
    pass.persistLayout = [&](SettingsStore&) { layoutTouched = true; };

    EXPECT_FALSE(LoadOrSaveSettings(SettingsDirection::Load, true, path_, pass));
    EXPECT_EQ(settings, Scrambled());
    EXPECT_FALSE(LoadOrSaveSettings(SettingsDirection::Save, true, path_, pass));
    EXPECT_FALSE(layoutTouched);
    EXPECT_EQ(test::ReadFileBytes(path_), kHandEditedFile);
    EXPECT_FALSE(Exists(path_ + u".new"));

    DeleteFileW(WidePtr(path_));
    EXPECT_FALSE(LoadOrSaveSettings(SettingsDirection::Save, true, path_, pass));
    EXPECT_FALSE(Exists(path_));
}

TEST_F(SettingsFileTest, AFileThatCannotBeReplacedIsWrittenInPlaceUnlessReadOnly) {
    struct Case {
        const char* what;
        void (*block)(const std::u16string& path);
        void (*unblock)(const std::u16string& path);
        bool saved;  // in place, when the new file could not be made
    };
    const Case cases[] = {
        {"read-only file",
         [](const std::u16string& path) {
             SetFileAttributesW(WidePtr(path), FILE_ATTRIBUTE_READONLY);
         },
         [](const std::u16string& path) {
             SetFileAttributesW(WidePtr(path), FILE_ATTRIBUTE_NORMAL);
         },
         false},
        {"no room for the new file",
         [](const std::u16string& path) { CreateDirectoryW(WidePtr(path + u".new"), nullptr); },
         [](const std::u16string& path) { RemoveDirectoryW(WidePtr(path + u".new")); }, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(test::WriteFileBytes(path_, kHandEditedFile));
        c.block(path_);
        Settings settings;
        settings.UpdateRate = 3;
        SettingsPass pass;
        pass.settings = &settings;
        pass.window = MainWindow();
        EXPECT_EQ(LoadOrSaveSettings(SettingsDirection::Save, false, path_, pass), c.saved)
            << c.what;
        if (!c.saved) {
            EXPECT_EQ(test::ReadFileBytes(path_), kHandEditedFile) << c.what;
        }
        c.unblock(path_);
        EXPECT_FALSE(Exists(path_ + u".new")) << c.what;

        // The file holds the run's values when they could be saved, else what it held.
        Settings loaded;
        SettingsPass load;
        load.settings = &loaded;
        LoadOrSaveSettings(SettingsDirection::Load, false, path_, load);
        EXPECT_EQ(loaded.UpdateRate, c.saved ? 3 : 2) << c.what;
        EXPECT_EQ(loaded.TrayIcon, c.saved ? 0 : 1) << c.what;
        if (c.saved) {
            EXPECT_EQ(load.showState, SW_SHOWNORMAL) << c.what;  // the placement went in too
        }
    }

    const std::u16string nowhere = folder_ + u"\\missing\\Zembrin.cfg";
    Settings settings;
    SettingsPass pass;
    pass.settings = &settings;
    EXPECT_FALSE(LoadOrSaveSettings(SettingsDirection::Save, false, nowhere, pass));
    EXPECT_FALSE(Exists(folder_ + u"\\missing"));
}

TEST_F(SettingsFileTest, StoreOperationsOnARealFile) {
    {
        ProfileSettingsStore store(SettingsDirection::Save, path_);
        std::int32_t integer = -5;
        std::u16string text = u"hello world";
        std::uint16_t word = 65535;
        std::int16_t shortValue = -2;
        std::array<std::uint8_t, 3> bytes{0x0A, 0xFF, 0x10};
        std::size_t size = bytes.size();
        std::int32_t gone = 1;
        EXPECT_TRUE(store.Integer(u"I", integer));
        EXPECT_TRUE(store.Text(u"T", text, u"", 0));
        EXPECT_TRUE(store.Word(u"W", word));
        EXPECT_TRUE(store.Short(u"S", shortValue));
        EXPECT_TRUE(store.Bytes(u"B", bytes, size));
        EXPECT_TRUE(store.Integer(u"Gone", gone));
        EXPECT_TRUE(store.Remove(u"Gone"));
        // Nothing reaches the settings file before the pass is committed.
        EXPECT_FALSE(Exists(path_));
        EXPECT_TRUE(store.Commit());
    }
    EXPECT_EQ(test::ReadFileBytes(path_),
              "[General]\r\nI=-5\r\nT=hello world\r\nW=65535\r\nS=-2\r\nB=0A FF 10\r\n");

    ProfileSettingsStore store(SettingsDirection::Load, path_);
    std::int32_t integer = 0;
    std::u16string text;
    std::u16string cut;
    std::u16string missingText;
    std::uint16_t word = 0;
    std::int16_t shortValue = 0;
    std::array<std::uint8_t, 4> bytes{1, 2, 3, 4};
    std::size_t size = 2;  // room for two bytes
    std::array<std::uint8_t, 2> untouched{7, 8};
    std::size_t untouchedSize = 2;
    store.Integer(u"I", integer);
    store.Text(u"T", text, u"", 64);
    store.Text(u"T", cut, u"", 3);
    store.Text(u"None", missingText, u"fallback", 64);
    store.Word(u"W", word);
    store.Short(u"S", shortValue);
    EXPECT_TRUE(store.Bytes(u"B", bytes, size));
    EXPECT_FALSE(store.Bytes(u"None", untouched, untouchedSize));
    EXPECT_EQ(integer, -5);
    EXPECT_EQ(text, u"hello world");
    EXPECT_EQ(cut, u"he");
    EXPECT_EQ(missingText, u"fallback");
    EXPECT_EQ(word, 65535);
    EXPECT_EQ(shortValue, -2);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0x0A, 0xFF, 3, 4}));
    EXPECT_EQ(untouchedSize, 2u);
    EXPECT_EQ(untouched, (std::array<std::uint8_t, 2>{7, 8}));
}

// The stored layout put on a real list view the way the list applies it.
class StoredLayoutTest : public SettingsFileTest {
  protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        list_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 0, 0, 600, 300,
                                MainWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(list_, nullptr);
        for (int c = 0; c < static_cast<int>(kLayoutColumnCount); ++c) {
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH | LVCF_TEXT;
            column.cx = c == 0 ? 100 : 80;
            wchar_t name[] = L"c";
            column.pszText = name;
            ASSERT_EQ(SendMessageW(list_, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column)),
                      c);
        }
    }

    LayoutEntries ReadList() {
        LayoutEntries layout{};
        for (int c = 0; c < static_cast<int>(kLayoutColumnCount); ++c) {
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH | LVCF_ORDER;
            if (SendMessageW(list_, LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(&column))) {
                layout[c] = {static_cast<std::int16_t>(column.cx),
                             static_cast<std::int16_t>(column.iOrder)};
            }
        }
        return layout;
    }

    // Loads "Columns" and "Sort" from the file and applies the layout to the list.
    bool Load(SortKey& key) {
        LayoutEntries layout = ReadList();
        ProfileSettingsStore store(SettingsDirection::Load, path_);
        const bool apply = ExchangeLayout(store, layout, key);
        if (apply) {
            for (const LayoutStep& step : PlanLayout(layout)) {
                LVCOLUMNW column{};
                column.mask = step.SetWidth ? LVCF_WIDTH | LVCF_ORDER : LVCF_ORDER;
                column.cx = step.Width;
                column.iOrder = step.Order;
                SendMessageW(list_, LVM_SETCOLUMNW, step.Column, reinterpret_cast<LPARAM>(&column));
            }
        }
        return apply;
    }

    static LayoutEntries Built() {
        LayoutEntries layout;
        for (std::size_t c = 0; c < layout.size(); ++c) {
            layout[c] = {static_cast<std::int16_t>(c == 0 ? 100 : 80),
                         static_cast<std::int16_t>(c)};
        }
        return layout;
    }

    void Store(const LayoutEntries& layout, std::string_view sort) {
        std::string text =
            "[General]\r\nColumns=" + test::Narrow(EncodeHexBytes(LayoutToBytes(layout))) + "\r\n";
        if (!sort.empty()) {
            text += "Sort=" + std::string(sort) + "\r\n";
        }
        ASSERT_TRUE(test::WriteFileBytes(path_, text));
    }

    HWND list_ = nullptr;
};

TEST_F(StoredLayoutTest, InvalidLayoutsLeaveTheColumnsAlone) {
    ASSERT_EQ(ReadList(), Built());
    LayoutEntries twoAtZero = Built();
    twoAtZero[0] = {300, 5};
    twoAtZero[5] = {40, 0};
    twoAtZero[9] = {40, 0};
    for (const LayoutEntries& stored : {LayoutEntries{}, twoAtZero}) {
        Store(stored, "");
        SortKey key = 0;
        EXPECT_FALSE(Load(key));
        EXPECT_EQ(ReadList(), Built());
    }
}

TEST_F(StoredLayoutTest, WidthsAndPositionsAreApplied) {
    LayoutEntries stored = Built();
    // Column 2 hidden; column 3 with a width too large, moved to the end; the rest move up.
    stored[2] = {0, 2};
    stored[3] = {2000, 16};
    for (std::size_t c = 4; c < stored.size(); ++c) {
        stored[c].Position = static_cast<std::int16_t>(c - 1);
    }
    stored[6].Width = 123;
    Store(stored, "4097");
    SortKey key = 0;
    ASSERT_TRUE(Load(key));
    EXPECT_EQ(key, 0x1001u);
    EXPECT_EQ(SortColumn(key), 1);
    EXPECT_TRUE(IsSortDescending(key));

    LayoutEntries expected = stored;
    expected[3].Width = 80;  // kept
    EXPECT_EQ(ReadList(), expected);
}

TEST_F(StoredLayoutTest, SortKeysNamingNoColumnAreIgnoredAndOtherBitsDropped) {
    struct Case {
        const char* stored;
        SortKey key;
    };
    const Case cases[] = {{"0", 0},    {"4097", 0x1001}, {"16", 16}, {"17", 5},
                          {"4113", 5}, {"8193", 1},      {"-1", 5},  {"", 5}};
    for (const Case& c : cases) {
        Store(Built(), c.stored);
        SortKey key = 5;
        Load(key);
        EXPECT_EQ(key, c.key) << c.stored;
    }
}

}  // namespace
}  // namespace zembrin
