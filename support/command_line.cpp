#include "support/command_line.h"

#include <algorithm>
#include <string>

#include "support/text_util.h"

namespace zembrin {

int SplitCommandLine(StringList& list, std::u16string_view text) {
    list.Clear();
    std::u16string current;
    bool quoting = false;
    bool betweenArguments = true;
    int finished = 0;
    const std::size_t end = std::min(text.find(u'\0'), text.size());
    for (std::size_t position = 0; position < end; ++position) {
        const char16_t c = text[position];
        if (c == u' ' && !quoting) {
            if (!betweenArguments) {
                if (list.Add(current) >= 0) {
                    ++finished;
                }
                current.clear();
                betweenArguments = true;
            }
            continue;
        }
        if (c == u'"') {
            quoting = !quoting;
        } else if (!current.empty()) {
            current += c;
        } else if (c != u' ') {
            list.SetArgumentStart(finished, position);
            current += c;
        }
        betweenArguments = false;
    }
    if (!current.empty() && list.Add(current) >= 0) {
        ++finished;
    }
    list.SetSearchCount(list.Count());
    return finished;
}

int FindArgument(const StringList& list, std::u16string_view text) {
    for (int i = 0; i < list.SearchCount(); ++i) {
        const std::optional<std::u16string_view> argument = list.Get(i);
        if (argument && EqualsNoCase(*argument, text)) {
            return i;
        }
    }
    return -1;
}

}  // namespace zembrin
