// The properties window: one row's every value as a vertical form of read-only boxes, each with
// its column's title as a label, the window sized to the number of fields. A modal form dialog
// (template IDD_PROPERTIES) whose rows are made from its two hidden prototypes.
#pragma once

#include <windows.h>

#include <vector>

#include "app/window_base_win.h"
#include "support/properties_form.h"

namespace zembrin {

// The value boxes' colours: dark blue text on white.
inline constexpr COLORREF kPropertyValueText = 0xC00000;
inline constexpr COLORREF kPropertyValueBackground = 0xFFFFFF;

class PropertiesDialog : public FormDialog {
  public:
    // The fields are shown as given; they are not read again while the dialog is open.
    explicit PropertiesDialog(std::vector<PropertyField> fields,
                              int linesPerValue = kPropertyLinesPerValue,
                              int rowGap = kPropertyRowGap);

    // Builds the form on WM_INITDIALOG and colours the value boxes; everything else goes to the
    // form dialog's dispatch.
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The label and the value box of each field, once the form is built.
    const std::vector<HWND>& Labels() const { return labels_; }
    const std::vector<HWND>& Values() const { return values_; }

  private:
    void BuildForm();

    std::vector<PropertyField> fields_;
    int linesPerValue_;
    int rowGap_;
    std::vector<HWND> labels_;
    std::vector<HWND> values_;
};

// Runs the properties window modally for the fields, owner `owner`; true when closed with OK.
bool ShowProperties(HWND owner, std::vector<PropertyField> fields);

}  // namespace zembrin
