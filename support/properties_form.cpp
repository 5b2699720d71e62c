#include "support/properties_form.h"

#include <algorithm>

namespace zembrin {

std::u16string PropertyLabel(std::u16string_view title) {
    std::u16string label(title.substr(0, kMaxPropertyLabelCount));
    if (label.size() < kMaxPropertyLabelCount) {
        label.push_back(u':');
    }
    return label;
}

PropertiesForm LayOutPropertiesForm(const PropertiesFormInput& input) {
    PropertiesForm form;
    const FormRect& label = input.LabelPrototype;
    FormRect value = input.ValuePrototype;
    int labelWidth = label.Width;
    if (input.TitleWidths) {
        labelWidth = 0;
        for (int width : *input.TitleWidths) {
            labelWidth = std::max(labelWidth, width + kLabelTextPadding);
        }
        // The value box keeps at least half its width, whatever a translated title's length.
        const int widest =
            label.Width + input.ValuePrototype.Width - (input.ValuePrototype.Width + 1) / 2;
        labelWidth = std::min(labelWidth, widest);
        const int shift = labelWidth - label.Width;
        value.Left += shift;
        value.Width -= shift;
    }
    form.LabelWidth = labelWidth;

    const int rowHeight = input.LinesPerValue * value.Height;
    int y = 0;
    form.Labels.reserve(input.FieldCount);
    form.Values.reserve(input.FieldCount);
    for (std::size_t field = 0; field < input.FieldCount; ++field) {
        form.Labels.push_back({label.Left, label.Top + y, labelWidth, label.Height});
        form.Values.push_back({value.Left, value.Top + y, value.Width, rowHeight});
        y += rowHeight + input.RowGap;
    }
    form.ClientHeight = y + input.Ok.Height + kOkButtonSpace;
    form.Ok = {input.Ok.Left, form.ClientHeight - input.Ok.Height - kOkBottomMargin, input.Ok.Width,
               input.Ok.Height};
    return form;
}

}  // namespace zembrin
