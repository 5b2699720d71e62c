/*
 * Builds the properties form's fields for one stored row, pairing each column definition's title
 * with the row's text for that column, read through one reused buffer.
 */
#include "report/row_properties.h"

#include <string>

namespace zembrin {

std::vector<PropertyField> RowPropertyFields(const ReportList& list,
                                             std::span<const ColumnDef> defs,
                                             std::size_t row) {
    std::vector<PropertyField> fields;
    // A row at or past RowCount gives an empty list.
    if (row >= list.RowCount()) {
        return fields;
    }
    fields.reserve(defs.size());
    std::u16string buffer;
    for (std::size_t column = 0; column < defs.size(); ++column) {
        // The text is copied at once because the view may point into buffer, which the next
        // column's call reuses.
        const std::u16string_view text = list.GetColumnText(row, static_cast<int>(column), buffer);
        fields.push_back({defs[column].Title, std::u16string(text)});
    }
    return fields;
}

}  // namespace zembrin
