// The properties window on real controls: one label and one read-only value box per field in
// field order, labels as wide as the widest title in the dialog's font, the window fitted to the
// rows, dark blue values on white.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "app/properties_dialog_win.h"
#include "support/text_win.h"
#include "tests/win/window_test_support.h"

namespace zembrin {
namespace {

using test::DialogDriver;

// Copies at most 299 characters plus the terminator, so longer text comes back cut short. If
// GetWindowTextW fails, the zeroed buffer gives an empty string.
std::u16string WindowText(HWND window) {
    wchar_t text[300] = {};
    GetWindowTextW(window, text, 300);
    return ToText(text);
}

// GetWindowRect gives screen coordinates. MapWindowPoints with a null source treats the RECT as
// two POINTs and converts both corners into the dialog's client coordinates, so they can be
// compared with the dialog's GetClientRect.
RECT ClientRectIn(HWND dialog, HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Titles run "Title A" to "Title Q" and values "value a" to "value q". Row 11 gets a longer title
// so that a single row decides the label width. Row 4 gets an empty value to check that it still
// gets a row.
std::vector<PropertyField> SeventeenFields() {
    std::vector<PropertyField> fields;
    for (int i = 0; i < 17; ++i) {
        std::u16string title = u"Title ";
        title.push_back(static_cast<char16_t>(u'A' + i));
        std::u16string value = u"value ";
        value.push_back(static_cast<char16_t>(u'a' + i));
        fields.push_back({title, value});
    }
    fields[11].Title = u"A much longer title than the others";
    fields[4].Value.clear();
    return fields;
}

// What the open dialog looked like.
struct Observed {
    std::vector<std::u16string> labels;
    std::vector<std::u16string> values;
    std::vector<RECT> labelRects;
    std::vector<RECT> valueRects;
    // One entry per value box, in the order Values() returns them.
    std::vector<bool> readOnly;
    // Labels come first, then value boxes, so seventeen fields give 34 entries.
    std::vector<bool> dialogFont;
    // Pixel width of the widest title, without the colon, measured in the dialog's own font.
    int widestTitle = 0;
    RECT valuePrototype{};
    RECT labelPrototype{};
    RECT ok{};
    RECT client{};
    // The colours the dialog's WM_CTLCOLORSTATIC handling left on the device context for the first
    // value box.
    COLORREF valueText = 0;
    COLORREF valueBack = 0;
    bool whiteBrush = false;
    // True when the first label got neither the white stock brush nor the value text colour.
    bool labelDefaultColours = false;
};

class PropertiesDialogTest : public ::testing::Test {
  protected:
    // Opens the dialog, observes it, closes it with `close`.
    bool Show(std::vector<PropertyField> fields, Observed& seen, DialogDriver::Step close) {
        // The dialog is built from Show's own copy of the fields, and the observing step reads
        // that same copy.
        PropertiesDialog dialog(fields);
        // The first step records the open dialog, and the second, close, ends it.
        DialogDriver driver({[&](HWND window) { Observe(dialog, fields, window, seen); }, close});
        // The result is true when the dialog ended with OK and false for cancel or the close box,
        // as the two tests expect.
        const bool ok = dialog.DoModal(nullptr);
        EXPECT_TRUE(driver.Done());
        return ok;
    }

    static void Observe(const PropertiesDialog& dialog,
                        const std::vector<PropertyField>& fields,
                        HWND window,
                        Observed& seen) {
        // WM_GETFONT returns the dialog's font. It is selected into a screen context so that
        // GetTextExtentPoint32W measures titles the way the controls draw them.
        const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
        HDC context = GetDC(window);
        const HGDIOBJ old = SelectObject(context, font);
        for (const PropertyField& field : fields) {
            SIZE size{};
            GetTextExtentPoint32W(context, WidePtr(field.Title),
                                  static_cast<int>(field.Title.size()), &size);
            seen.widestTitle = std::max<int>(seen.widestTitle, size.cx);
        }
        // The previous object is restored before ReleaseDC, so the window's context is not handed
        // back with the dialog font still selected.
        SelectObject(context, old);
        ReleaseDC(window, context);
        // Labels() and Values() are read in field order, because the test compares entry i with
        // field i.
        for (HWND label : dialog.Labels()) {
            seen.labels.push_back(WindowText(label));
            seen.labelRects.push_back(ClientRectIn(window, label));
            seen.dialogFont.push_back(
                reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)) == font);
        }
        for (HWND value : dialog.Values()) {
            seen.values.push_back(WindowText(value));
            seen.valueRects.push_back(ClientRectIn(window, value));
            seen.readOnly.push_back((GetWindowLongW(value, GWL_STYLE) & ES_READONLY) != 0);
            seen.dialogFont.push_back(
                reinterpret_cast<HFONT>(SendMessageW(value, WM_GETFONT, 0, 0)) == font);
        }
        // The template's prototype controls are the reference that every row's position is checked
        // against.
        seen.labelPrototype = ClientRectIn(window, GetDlgItem(window, IDC_PROPERTIES_LABEL));
        seen.valuePrototype = ClientRectIn(window, GetDlgItem(window, IDC_PROPERTIES_VALUE));
        seen.ok = ClientRectIn(window, GetDlgItem(window, IDOK));
        GetClientRect(window, &seen.client);

        // The colours a value box and a label are given.
        HDC memory = CreateCompatibleDC(nullptr);
        // The preset colour shows whether the handler set a text colour. A handler that leaves it
        // alone leaves 0x123456.
        SetTextColor(memory, 0x123456);
        // A read-only edit control asks its parent for colours with WM_CTLCOLORSTATIC, so sending
        // it directly gives the colours the box would be painted with. The returned LRESULT is the
        // brush.
        const auto brush = SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(memory),
                                        reinterpret_cast<LPARAM>(dialog.Values()[0]));
        seen.valueText = GetTextColor(memory);
        seen.valueBack = GetBkColor(memory);
        seen.whiteBrush = brush == reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        // Resets the colour so the label check does not see the value colour left by the previous
        // message.
        SetTextColor(memory, 0x123456);
        const auto labelBrush =
            SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(memory),
                         reinterpret_cast<LPARAM>(dialog.Labels()[0]));
        seen.labelDefaultColours =
            labelBrush != reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH)) &&
            GetTextColor(memory) != kPropertyValueText;
        DeleteDC(memory);
    }
};

TEST_F(PropertiesDialogTest, FormHasOneLabelledValuePerFieldFittedToTheWidestTitle) {
    const std::vector<PropertyField> fields = SeventeenFields();
    Observed seen;
    EXPECT_TRUE(Show(fields, seen, [](HWND window) {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
    }));
    ASSERT_EQ(seen.labels.size(), 17u);
    ASSERT_EQ(seen.values.size(), 17u);
    const int labelWidth = seen.widestTitle + kLabelTextPadding;
    const int valueHeight = seen.valuePrototype.bottom - seen.valuePrototype.top;
    for (std::size_t i = 0; i < 17; ++i) {
        EXPECT_EQ(seen.labels[i], fields[i].Title + u":") << i;
        EXPECT_EQ(seen.values[i], fields[i].Value) << i;
        EXPECT_TRUE(seen.readOnly[i]) << i;
        // Row i is moved down by i row pitches. For example, with a value height of 14 and a gap
        // of 4, row 3 starts 54 pixels below the prototype.
        const int step = static_cast<int>(i) * (valueHeight + kPropertyRowGap);
        const RECT& label = seen.labelRects[i];
        EXPECT_EQ(label.left, seen.labelPrototype.left) << i;
        EXPECT_EQ(label.top, seen.labelPrototype.top + step) << i;
        EXPECT_EQ(label.right - label.left, labelWidth) << i;
        const RECT& value = seen.valueRects[i];
        // Moved right by the label's growth, keeping the right edge.
        EXPECT_EQ(value.left, seen.valuePrototype.left + labelWidth -
                                  (seen.labelPrototype.right - seen.labelPrototype.left))
            << i;
        EXPECT_EQ(value.right, seen.valuePrototype.right) << i;
        EXPECT_EQ(value.top, seen.valuePrototype.top + step) << i;
        EXPECT_EQ(value.bottom - value.top, valueHeight) << i;
    }
    for (bool same : seen.dialogFont) {
        EXPECT_TRUE(same);
    }
    const int okHeight = seen.ok.bottom - seen.ok.top;
    // The client height is all seventeen rows, plus the OK button, plus 21. For example, with a
    // height of 14, a gap of 4 and an OK height of 23: 17 × 18 + 23 + 21 = 350, so OK's top is at
    // 322.
    EXPECT_EQ(seen.client.bottom, 17 * (valueHeight + kPropertyRowGap) + okHeight + 21);
    EXPECT_EQ(seen.ok.top, seen.client.bottom - okHeight - 5);

    EXPECT_EQ(seen.valueText, kPropertyValueText);
    EXPECT_EQ(seen.valueBack, kPropertyValueBackground);
    EXPECT_TRUE(seen.whiteBrush);
    EXPECT_TRUE(seen.labelDefaultColours);
}

TEST_F(PropertiesDialogTest, EscapeAndTheCloseBoxEndItWithoutOk) {
    Observed seen;
    EXPECT_FALSE(Show(SeventeenFields(), seen, [](HWND window) {
        // WM_COMMAND with IDCANCEL and no control handle is what a dialog receives for Escape.
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }));
    Observed again;
    EXPECT_FALSE(Show(SeventeenFields(), again,
                      [](HWND window) { SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }));
    // The values can be selected and copied, not changed.
    Observed typed;
    std::u16string after;
    Show(SeventeenFields(), typed, [&after](HWND window) {
        HWND value =
            FindWindowExW(window, GetDlgItem(window, IDC_PROPERTIES_VALUE), L"Edit", nullptr);
        // A typed character sent to the read-only box must leave its text unchanged.
        SendMessageW(value, WM_CHAR, L'x', 0);
        after = WindowText(value);
        // The step ends the dialog itself. Show's result is not checked here.
        EndDialog(window, IDOK);
    });
    EXPECT_EQ(after, u"value a");
}

}  // namespace
}  // namespace zembrin
