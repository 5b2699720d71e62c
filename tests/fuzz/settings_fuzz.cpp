// Loads random settings file values: the options (numbers and flags), "WinPos", "Columns" and
// "Sort", and decodes random byte texts on their own. Whatever the values, a flag must read as 0
// or 1, the placement checks must not overflow, a restored layout must be valid and its plan stay
// within the columns in rising order, a restored sort key must name a column, and saving what was
// loaded and loading it again must give the same values.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/settings.h"
#include "report/column_layout.h"
#include "support/hex.h"
#include "tests/core/settings_test_store.h"

namespace {

using namespace zembrin;
using test::KeyValues;
using test::MemoryStore;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// A value text: mostly the characters the file's values are made of, sometimes anything.
std::u16string TakeText(FuzzedDataProvider& input, std::size_t maxCount) {
    static constexpr char16_t kCommon[] = u"0123456789ABCDEFabcdef -+ x\t";
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, maxCount);
    std::u16string text;
    for (std::size_t i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        const std::uint8_t pick = input.ConsumeIntegral<std::uint8_t>();
        text.push_back(pick < 0xE0 ? kCommon[pick % (std::size(kCommon) - 1)]
                                   : static_cast<char16_t>(input.ConsumeIntegral<std::uint16_t>()));
    }
    return text;
}

struct Loaded {
    Settings settings;
    PlacementRecord placement;
    bool placementRead = false;
    LayoutEntries layout{};
    bool layoutApplied = false;
    SortKey sortKey = 0;
};

Loaded Load(MemoryStore& store) {
    Loaded loaded;
    ExchangeSettings(store, loaded.settings);
    loaded.placementRead = ExchangePlacement(store, loaded.placement);
    for (std::size_t column = 0; column < loaded.layout.size(); ++column) {
        loaded.layout[column] = {100, static_cast<std::int16_t>(column)};
    }
    loaded.layoutApplied = ExchangeLayout(store, loaded.layout, loaded.sortKey);
    return loaded;
}

void CheckLoaded(const Loaded& loaded) {
    for (const SettingKey& key : kSettingKeys) {
        if (key.kind == SettingKind::Flag) {
            const std::int32_t value = loaded.settings.*key.field;
            Check(value == 0 || value == 1);
        }
    }
    for (const int size : {0, 1, 640, 100000, 2147483647}) {
        IsPlacementUsable(loaded.placement, size, size);  // UBSan watches the arithmetic
    }
    if (loaded.layoutApplied) {
        Check(IsLayoutValid(loaded.layout));
    }
    const std::vector<LayoutStep> steps = PlanLayout(loaded.layout);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Check(steps[i].Column >= 0 && steps[i].Column < static_cast<int>(kLayoutColumnCount));
        Check(steps[i].Order >= 0 && steps[i].Order < static_cast<int>(kLayoutColumnCount));
        Check(!steps[i].SetWidth || (steps[i].Width >= 0 && steps[i].Width < kMaxAppliedWidth));
        Check(i == 0 || steps[i - 1].Order < steps[i].Order);
    }
    Check(SortColumn(loaded.sortKey) < static_cast<int>(kLayoutColumnCount));
}

void CheckHexBytes(FuzzedDataProvider& input) {
    const std::u16string text = TakeText(input, 300);
    std::vector<std::uint8_t> bytes(input.ConsumeIntegralInRange<std::size_t>(0, 200), 0xA5);
    const std::size_t read = DecodeHexBytes(text, bytes);
    Check(read <= bytes.size());
    if (read == 0) {
        for (const std::uint8_t byte : bytes) {
            Check(byte == 0xA5);  // a failed read leaves the buffer alone
        }
        return;
    }
    const std::span<const std::uint8_t> decoded(bytes.data(), read);
    const std::u16string encoded = EncodeHexBytes(decoded);
    Check(encoded.size() == 3 * read - 1);
    std::vector<std::uint8_t> again(read);
    Check(DecodeHexBytes(encoded, again) == read);
    Check(std::equal(again.begin(), again.end(), decoded.begin()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    KeyValues file;
    for (const SettingKey& key : kSettingKeys) {
        if (input.ConsumeBool()) {
            file.emplace_back(key.name, TakeText(input, 14));
        }
    }
    for (const std::u16string_view key : {kWinPosKey, kColumnsKey, kSortKey}) {
        if (input.ConsumeBool()) {
            file.emplace_back(key, TakeText(input, key == kSortKey ? 14 : 260));
        }
    }

    MemoryStore stored(SettingsDirection::Load, file);
    Loaded first = Load(stored);
    CheckLoaded(first);

    // What was loaded is saved as it stands and reads back the same.
    MemoryStore saved(SettingsDirection::Save);
    Settings settings = first.settings;
    ExchangeSettings(saved, settings);
    PlacementRecord placement = first.placement;
    ExchangePlacement(saved, placement);
    LayoutEntries layout = first.layout;
    SortKey sortKey = first.sortKey;
    ExchangeLayout(saved, layout, sortKey);
    MemoryStore reread(SettingsDirection::Load, saved.Values());
    const Loaded second = Load(reread);
    Check(second.settings == first.settings);
    Check(second.placement == first.placement);
    Check(second.sortKey == first.sortKey);
    if (first.layoutApplied) {
        Check(second.layoutApplied && second.layout == first.layout);
    }

    while (input.remaining_bytes() > 0) {
        CheckHexBytes(input);
    }
    return 0;
}
