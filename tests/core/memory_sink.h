// A byte sink for export tests: keeps what it is given in memory; the writes whose numbers (from
// 1) are in Failing fail and keep nothing.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "report/export.h"

namespace zembrin::test {

class MemorySink final : public ByteSink {
  public:
    bool Write(const void* data, std::size_t length) override {
        ++writes;
        if (Failing.count(writes) != 0) {
            return false;
        }
        bytes.append(static_cast<const char*>(data), length);
        return true;
    }

    std::set<int> Failing;
    std::string bytes;
    int writes = 0;
};

}  // namespace zembrin::test
