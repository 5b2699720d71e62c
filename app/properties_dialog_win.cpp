#include "app/properties_dialog_win.h"

#include <optional>
#include <string>
#include <utility>

#include "resources/resource_ids.h"
#include "support/text_win.h"
#include "support/window_util_win.h"

namespace zembrin {

namespace {

struct Prototype {
    FormRect rect;
    DWORD style = 0;
    DWORD extendedStyle = 0;
};

FormRect ClientRectOf(HWND dialog, HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

Prototype ReadPrototype(HWND dialog, int controlId) {
    Prototype prototype;
    HWND control = GetDlgItem(dialog, controlId);
    if (control == nullptr) {
        return prototype;
    }
    prototype.rect = ClientRectOf(dialog, control);
    prototype.style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    prototype.extendedStyle = static_cast<DWORD>(GetWindowLongW(control, GWL_EXSTYLE));
    return prototype;
}

// Each title's width in the dialog's own font, the font the labels draw with; nothing without a
// device context.
std::optional<std::vector<int>> MeasureTitles(HWND dialog,
                                              HFONT font,
                                              const std::vector<PropertyField>& fields) {
    HDC context = GetDC(dialog);
    if (context == nullptr) {
        return std::nullopt;
    }
    const HGDIOBJ old = font != nullptr ? SelectObject(context, font) : nullptr;
    std::vector<int> widths;
    widths.reserve(fields.size());
    for (const PropertyField& field : fields) {
        SIZE size{};
        const std::u16string_view title =
            std::u16string_view(field.Title).substr(0, kMaxPropertyLabelCount);
        GetTextExtentPoint32W(context, reinterpret_cast<const wchar_t*>(title.data()),
                              static_cast<int>(title.size()), &size);
        widths.push_back(size.cx);
    }
    if (old != nullptr) {
        SelectObject(context, old);
    }
    ReleaseDC(dialog, context);
    return widths;
}

}  // namespace

PropertiesDialog::PropertiesDialog(std::vector<PropertyField> fields, int linesPerValue, int rowGap)
    : FormDialog(IDD_PROPERTIES),
      fields_(std::move(fields)),
      linesPerValue_(linesPerValue),
      rowGap_(rowGap) {}

INT_PTR PropertiesDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            BuildForm();
            CenterWindow(Dialog());
            const INT_PTR result = FormDispatch(message, wParam, lParam);
            // The keyboard starts on OK: Enter and Esc close, Tab walks the values.
            SetFocus(GetDlgItem(Dialog(), IDOK));
            return result;
        }
        case WM_CTLCOLORSTATIC: {
            // Read-only edit boxes ask for static colours; the labels keep the default ones.
            auto control = reinterpret_cast<HWND>(lParam);
            if (!IsEditControl(control)) {
                break;
            }
            auto context = reinterpret_cast<HDC>(wParam);
            SetBkMode(context, TRANSPARENT);
            SetBkColor(context, kPropertyValueBackground);
            SetTextColor(context, kPropertyValueText);
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        }
        default:
            break;
    }
    return FormDispatch(message, wParam, lParam);
}

void PropertiesDialog::BuildForm() {
    HWND dialog = Dialog();
    const Prototype label = ReadPrototype(dialog, IDC_PROPERTIES_LABEL);
    const Prototype value = ReadPrototype(dialog, IDC_PROPERTIES_VALUE);
    HWND ok = GetDlgItem(dialog, IDOK);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));

    PropertiesFormInput input;
    input.LabelPrototype = label.rect;
    input.ValuePrototype = value.rect;
    input.Ok = ok != nullptr ? ClientRectOf(dialog, ok) : FormRect{};
    input.TitleWidths = MeasureTitles(dialog, font, fields_);
    input.FieldCount = fields_.size();
    input.LinesPerValue = linesPerValue_;
    input.RowGap = rowGap_;
    const PropertiesForm form = LayOutPropertiesForm(input);

    labels_.clear();
    values_.clear();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        BeforeField(static_cast<int>(i));
        const FormRect& at = form.Labels[i];
        HWND labelWindow =
            CreateChild(dialog, label.extendedStyle, L"STATIC", label.style | WS_VISIBLE, at.Left,
                        at.Top, at.Width, at.Height);
        const FormRect& box = form.Values[i];
        HWND valueWindow =
            CreateChild(dialog, value.extendedStyle, L"EDIT", value.style | WS_VISIBLE, box.Left,
                        box.Top, box.Width, box.Height);
        for (HWND child : {labelWindow, valueWindow}) {
            if (child != nullptr && font != nullptr) {
                SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            }
        }
        if (labelWindow != nullptr) {
            SetWindowTextW(labelWindow, WidePtr(PropertyLabel(fields_[i].Title)));
        }
        if (valueWindow != nullptr) {
            SetWindowTextW(valueWindow, WidePtr(fields_[i].Value));
        }
        labels_.push_back(labelWindow);
        values_.push_back(valueWindow);
    }

    // The client area takes the rows, the OK button and its room.
    RECT window{};
    RECT client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    const int frameHeight = (window.bottom - window.top) - (client.bottom - client.top);
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, frameHeight + form.ClientHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (ok != nullptr) {
        GetClientRect(dialog, &client);
        const int top = (client.bottom - client.top) - input.Ok.Height - kOkBottomMargin;
        SetWindowPos(ok, nullptr, form.Ok.Left, top, form.Ok.Width, form.Ok.Height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

bool ShowProperties(HWND owner, std::vector<PropertyField> fields) {
    PropertiesDialog dialog(std::move(fields));
    return dialog.DoModal(owner);
}

}  // namespace zembrin
