// Numbers and dates in the user locale's forms.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "support/platform.h"

namespace zembrin {

// plain is a decimal text such as "2437.000"; the result is that number in the user default
// locale's number format with 3 fractional digits ("2,437.000"), at most 31 characters. The
// format is built once per run from the user locale (leading zero, grouping, separators,
// negative order). A text the locale cannot format comes back as it was given.
std::u16string FormatNumberText(std::u16string_view plain);
// The same in the number format of the given locale, built on each call.
std::u16string FormatNumberText(std::u16string_view plain, LCID locale);

// A local file time as "<short date> <time>" in the user default locale's forms; empty for 0,
// for a time the system cannot convert, and for a year of 1985 or earlier.
std::u16string FormatDateTimeText(FileTime local);
// The same in the forms of the given locale.
std::u16string FormatDateTimeText(FileTime local, LCID locale);

}  // namespace zembrin
