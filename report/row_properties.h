// One row of the report list as the properties form shows it: every column in definition order,
// hidden ones included, as its title and the row's text of that column.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "report/report_list.h"
#include "report/report_view.h"
#include "support/properties_form.h"

namespace zembrin {

// The fields of the stored row `row` (below list.RowCount()), read once: one per column
// definition, with its (translated) title.
std::vector<PropertyField> RowPropertyFields(const ReportList& list,
                                             std::span<const ColumnDef> defs,
                                             std::size_t row);

}  // namespace zembrin
