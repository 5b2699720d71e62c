// A hidden window holding a list view for the list view tests, a counter of the messages the list
// sends to the control, readers of what the control holds and paints, and the fixture that binds
// a text list to such a window as the program binds its table.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "report/list_view_win.h"
#include "scan/network_entry.h"
#include "support/text_win.h"
#include "tests/core/fake_platform.h"
#include "tests/core/report_view_rows.h"

namespace zembrin::test {

inline constexpr wchar_t kParentClass[] = L"ZembrinListViewTestParent";

// The parent hands the list view's custom-draw notifications to the bound list, as the main
// window does.
inline LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        auto* view = reinterpret_cast<ReportListView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (view != nullptr && header->code == static_cast<UINT>(NM_CUSTOMDRAW) &&
            header->hwndFrom == view->Window()) {
            return view->OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

struct ListViewWindow {
    ListViewWindow() = default;
    ListViewWindow(const ListViewWindow&) = delete;
    ListViewWindow& operator=(const ListViewWindow&) = delete;
    ~ListViewWindow() {
        if (parent != nullptr) {
            DestroyWindow(parent);
        }
    }

    bool Create(ReportListView* drawnBy = nullptr) {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ParentProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kParentClass;
        RegisterClassW(&windowClass);  // fails harmlessly when registered before
        parent = CreateWindowExW(0, kParentClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        if (parent == nullptr) {
            return false;
        }
        SetWindowLongPtrW(parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(drawnBy));
        listView = CreateWindowExW(
            0, WC_LISTVIEWW, L"", kListViewStyle, 0, 0, kListViewWidth, kListViewHeight, parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListViewControlId)),
            GetModuleHandleW(nullptr), nullptr);
        return listView != nullptr;
    }

    HWND parent = nullptr;
    HWND listView = nullptr;
};

// Counts the item messages the list view receives, and can make the control report a chosen
// display position for one column.
class MessageCounter {
  public:
    MessageCounter() = default;
    MessageCounter(const MessageCounter&) = delete;
    MessageCounter& operator=(const MessageCounter&) = delete;
    ~MessageCounter() {
        if (window_ != nullptr && IsWindow(window_)) {
            SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        }
        if (active_ == this) {
            active_ = nullptr;
        }
    }

    void Attach(HWND window) {
        window_ = window;
        active_ = this;
        original_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }

    int Count(UINT message) const {
        const auto found = counts_.find(message);
        return found == counts_.end() ? 0 : found->second;
    }
    // Messages that read or change items.
    int Total() const {
        return Count(LVM_INSERTITEMW) + Count(LVM_SETITEMTEXTW) + Count(LVM_DELETEITEM) +
               Count(LVM_GETITEMTEXTW) + Count(LVM_SETITEMW);
    }
    void Reset() { counts_.clear(); }

    void ReportOrder(int column, int order) { reportedOrders_[column] = order; }

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        MessageCounter* self = active_;
        const LRESULT result = CallWindowProcW(self->original_, window, message, wParam, lParam);
        ++self->counts_[message];
        if (message == LVM_GETCOLUMNW && result != 0) {
            auto* column = reinterpret_cast<LVCOLUMNW*>(lParam);
            const auto found = self->reportedOrders_.find(static_cast<int>(wParam));
            if ((column->mask & LVCF_ORDER) && found != self->reportedOrders_.end()) {
                column->iOrder = found->second;
            }
        }
        return result;
    }

    static inline MessageCounter* active_ = nullptr;
    HWND window_ = nullptr;
    WNDPROC original_ = nullptr;
    std::map<UINT, int> counts_;
    std::map<int, int> reportedOrders_;
};

// Binds `view` to the window's list as the program does: the network columns, the sort images
// and row icon, full-row selection and header drag.
inline ::testing::AssertionResult AttachNetworkView(const ListViewWindow& window,
                                                    ReportListView& view) {
    if (!view.Attach(window.listView, MakeColumnTable(kNetworkColumns)) || !view.InsertColumns() ||
        !view.CreateImageLists(GetModuleHandleW(nullptr))) {
        return ::testing::AssertionFailure() << "the list view could not be set up";
    }
    view.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP, true);
    return ::testing::AssertionSuccess();
}

// The item that carries `row` as its data, or -1.
inline int ItemOfRow(HWND listView, std::size_t row) {
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = static_cast<LPARAM>(row);
    return static_cast<int>(SendMessageW(listView, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(&find)));
}

inline std::u16string ItemText(HWND listView, int item, int column) {
    wchar_t text[1100] = {};
    LVITEMW record{};
    record.iSubItem = column;
    record.pszText = text;
    record.cchTextMax = 1100;
    SendMessageW(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(&record));
    return ToText(text);
}

// The colour the control paints near the right end of a cell (past its short text), drawn into
// a memory bitmap through WM_PRINTCLIENT.
inline COLORREF PaintedCellColour(HWND listView, int item, int column) {
    RECT cell{};
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageW(listView, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item),
                      reinterpret_cast<LPARAM>(&cell))) {
        return CLR_INVALID;
    }
    RECT client{};
    GetClientRect(listView, &client);
    const HDC screen = GetDC(listView);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    SendMessageW(listView, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
                 PRF_CLIENT | PRF_ERASEBKGND);
    const COLORREF colour = GetPixel(memory, cell.right - 3, (cell.top + cell.bottom) / 2);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(listView, screen);
    return colour;
}

// A text list bound to a fresh list view window with the network columns, the sort images and
// the message counter attached.
class ListViewTest : public ::testing::Test {
  protected:
    ListViewTest() : list(platform.Get()), view(list) {}

    void SetUp() override {
        ASSERT_TRUE(window.Create());
        ASSERT_TRUE(AttachNetworkView(window, view));
        header = reinterpret_cast<HWND>(SendMessageW(window.listView, LVM_GETHEADER, 0, 0));
        counter.Attach(window.listView);
    }

    // Adds rows named `names`, numbered from 0, and syncs the list.
    void AddRows(std::initializer_list<std::u16string_view> names) {
        int number = 0;
        for (const std::u16string_view name : names) {
            list.AddRow(test::MakeRow(name, number++));
        }
        view.SyncListView();
    }

    // The texts the item of `row` shows, read from the control; empty when it has no item.
    std::vector<std::u16string> ItemTexts(std::size_t row) {
        const int item = ItemOfRow(window.listView, row);
        if (item < 0) {
            return {};
        }
        std::vector<std::u16string> texts;
        for (int column = 0; column < kReportColumnCount; ++column) {
            texts.push_back(ItemText(window.listView, item, column));
        }
        return texts;
    }

    void ExpectItemsMatchRows() {
        const int count = view.ItemCount();
        for (int item = 0; item < count; ++item) {
            const std::optional<std::size_t> row = view.RowAt(item);
            ASSERT_TRUE(row);
            const auto& texts = list.Row(*row).Texts;
            EXPECT_EQ(ItemTexts(*row), std::vector<std::u16string>(texts.begin(), texts.end()))
                << "row " << *row;
        }
    }

    // The names of the rows in item order.
    std::vector<std::u16string> Names() {
        std::vector<std::u16string> names;
        for (int item = 0; item < view.ItemCount(); ++item) {
            names.push_back(list.Row(*view.RowAt(item)).Texts[0]);
        }
        return names;
    }

    // The header item's mark: -1 none, else the image it shows on the right.
    int Mark(int column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT | HDI_IMAGE;
        SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
        if ((item.fmt & HDF_IMAGE) == 0) {
            return -1;
        }
        EXPECT_EQ(item.fmt & (HDF_STRING | HDF_BITMAP_ON_RIGHT), HDF_STRING | HDF_BITMAP_ON_RIGHT);
        return item.iImage;
    }

    std::vector<int> Marks() {
        std::vector<int> marks;
        for (int column = 0; column < kReportColumnCount; ++column) {
            marks.push_back(Mark(column));
        }
        return marks;
    }

    static std::vector<int> MarkOn(int column, int image) {
        std::vector<int> marks(kReportColumnCount, -1);
        marks[static_cast<std::size_t>(column)] = image;
        return marks;
    }

    std::array<int, kReportColumnCount> ColumnOrder() {
        std::array<int, kReportColumnCount> order{};
        SendMessageW(window.listView, LVM_GETCOLUMNORDERARRAY, kReportColumnCount,
                     reinterpret_cast<LPARAM>(order.data()));
        return order;
    }

    int Width(int column) {
        return static_cast<int>(SendMessageW(window.listView, LVM_GETCOLUMNWIDTH, column, 0));
    }

    test::FakePlatform platform;
    test::TextList list;
    ReportListView view;
    ListViewWindow window;
    MessageCounter counter;
    HWND header = nullptr;
};

}  // namespace zembrin::test
