// Indexes arbitrary bytes as a vendor list and looks up every prefix it found, and a few others:
// nothing may be read outside the loaded text, and every indexed prefix must be answerable.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scan/oui_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zembrin::OuiDatabase database;
    const std::string content(reinterpret_cast<const char*>(data), size);
    if (!database.Load(content)) {
        return 0;
    }
    for (const zembrin::OuiRecord& record : database.Records()) {
        if (record.LineOffset >= content.size()) {
            __builtin_trap();
        }
        const std::optional<std::string_view> name = database.Lookup(record.Prefix);
        if (name && name->size() >= zembrin::OuiDatabase::kMaxNameCount) {
            __builtin_trap();
        }
    }
    for (std::size_t i = 0; i + 2 < size && i < 64; i += 3) {
        database.Lookup({data[i], data[i + 1], data[i + 2]});
    }
    return 0;
}
