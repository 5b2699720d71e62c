// Splitting the command line into arguments, and looking switches up in it.
#pragma once

#include <string_view>

#include "support/containers.h"

namespace zembrin {

// Clears list and splits text (the arguments without the program name) into it: spaces outside
// double quotes separate arguments; a double quote switches quoting and is dropped; spaces
// before an argument's first character are dropped even inside quotes; an empty pair of quotes
// between spaces is an empty argument, but not at the very end. Text ends at its first NUL.
// Sets the list's search count and returns the number of arguments.
int SplitCommandLine(StringList& list, std::u16string_view text);

// Index of the first of the list's first SearchCount() entries equal to text, A-Z matching
// regardless of case; -1 when there is none.
int FindArgument(const StringList& list, std::u16string_view text);

}  // namespace zembrin
