// The geometry of the properties form: one label and one read-only value box per field, stacked
// from the two hidden prototypes of the dialog, the label width set by the widest title, and the
// dialog's client height and OK button fitted to the rows. Pixels throughout.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zembrin {

// The labels' text is the title and a colon, cut to this many characters.
inline constexpr std::size_t kMaxPropertyLabelCount = 254;
// Space added to the widest title's text width to make the label width.
inline constexpr int kLabelTextPadding = 10;
// The space between the rows, and the space below and beside the OK button.
inline constexpr int kPropertyRowGap = 4;
inline constexpr int kPropertyLinesPerValue = 1;
inline constexpr int kOkBottomMargin = 5;
inline constexpr int kOkButtonSpace = 21;  // added below the rows: the OK button's room

// One field of the form: its label shows PropertyLabel(Title).
struct PropertyField {
    std::u16string Title;
    std::u16string Value;
};

// "title:", cut to kMaxPropertyLabelCount characters.
std::u16string PropertyLabel(std::u16string_view title);

struct FormRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    friend bool operator==(const FormRect&, const FormRect&) = default;
};

struct PropertiesFormInput {
    FormRect LabelPrototype;  // in dialog client coordinates
    FormRect ValuePrototype;
    FormRect Ok;
    // Each title's text width in the form's font; nothing when the titles could not be measured
    // (the labels then keep the prototype's width).
    std::optional<std::vector<int>> TitleWidths;
    std::size_t FieldCount = 0;
    int LinesPerValue = kPropertyLinesPerValue;
    int RowGap = kPropertyRowGap;
};

struct PropertiesForm {
    std::vector<FormRect> Labels;  // one per field, top to bottom
    std::vector<FormRect> Values;
    int LabelWidth = 0;
    int ClientHeight = 0;  // the rows, the OK button's height and its room
    FormRect Ok;           // where the OK button goes once the client area has that height
};

// The form: label width M = the widest title + kLabelTextPadding (0 without fields); the value
// boxes move right and narrow by M - the prototype's label width, keeping their right edges, but
// never to less than half the prototype's value width (a longer label is cut instead). Rows step
// down by LinesPerValue value heights + RowGap. The OK button keeps its left edge, its top is
// ClientHeight - its height - kOkBottomMargin, and it keeps its size.
PropertiesForm LayOutPropertiesForm(const PropertiesFormInput& input);

}  // namespace zembrin
