// The small growable containers: the string list behind the command line, the text buffer of
// the report list, and the map from window or dialog handles to their objects.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "support/grow_array.h"

namespace zembrin {

// Empties a work vector that is filled again on every use (a merge, a sort), keeping its storage
// for the next use: a large block allocated and touched afresh each time costs more in a large
// list than the work done in it. Storage for more than twice `needed` elements (a one-off large
// use) is given back.
template <typename T>
void ClearForReuse(std::vector<T>& values, std::size_t needed) {
    if (values.capacity() > 2 * needed + 1024) {
        std::vector<T>().swap(values);
    } else {
        values.clear();
    }
}

// A list of strings stored back to back, each with its terminator, in one character pool,
// with a table of where each starts. It also keeps, for the command line it was split from,
// where each argument began, and how many entries FindArgument examines.
class StringList {
  public:
    static constexpr std::size_t kPoolStep = 1024;   // characters
    static constexpr std::size_t kOffsetStep = 256;  // strings
    static constexpr std::size_t kStartStep = 32;    // argument starts
    static constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

    StringList();

    // Appends a string; its index, or -1 when there was no memory (the list is then unchanged).
    int Add(std::u16string_view text);

    // String i; nothing when i is negative or not below Count(). The view stays valid until the
    // next Add or Clear, and its data() is terminated.
    std::optional<std::u16string_view> Get(int index) const;

    int Count() const { return count_; }

    // Releases the pool and the tables; every counter becomes 0.
    void Clear();

    // The position in the command-line text of the first kept character of argument
    // `argument`. Arguments that never got a character (an empty pair of quotes) have none.
    bool SetArgumentStart(int argument, std::size_t position);
    std::optional<std::size_t> ArgumentStart(int argument) const;
    int ArgumentStartCount() const { return startCount_; }

    // How many entries FindArgument examines (kept within 0..Count()).
    int SearchCount() const { return searchCount_; }
    void SetSearchCount(int count);

    std::size_t PoolCapacity() const { return pool_.Capacity(); }
    std::size_t OffsetCapacity() const { return offsets_.Capacity(); }

  private:
    GrowArray<char16_t> pool_;
    std::size_t poolLength_ = 0;  // characters in use, terminators included
    GrowArray<std::size_t> offsets_;
    int count_ = 0;
    GrowArray<std::size_t> starts_;
    int startCount_ = 0;
    int searchCount_ = 0;
};

// A growable UTF-16 text. The length is kept while the buffer is filled through Append; after
// the caller wrote into the block directly (Edit) it is measured up to the terminator.
class TextBuffer {
  public:
    static constexpr std::size_t kDefaultStep = 256;  // characters

    explicit TextBuffer(std::size_t step = kDefaultStep);

    // Makes room for a text of `count` characters plus its terminator. A block allocated for the
    // first time holds the empty text. False when there was no memory (nothing changes).
    bool Reserve(std::size_t count);

    // Appends text (use substr for its first n characters). False when there was no memory
    // (nothing changes).
    bool Append(std::u16string_view text);

    // Empties the text and keeps the block.
    void Clear();

    // The text, terminated; the empty text when there is no block.
    const char16_t* Text() const;
    std::u16string_view View() const { return {Text(), Length()}; }

    // The stored length, or the length measured up to the terminator (never past the block).
    std::size_t Length() const;

    // Characters the block holds, the terminator's place included; 0 without a block.
    std::size_t Capacity() const { return block_.Capacity(); }

    // The block, but for its last place which always keeps a terminator, for writing a text
    // directly; empty without a block. From then on the length is measured up to the first
    // terminator.
    std::span<char16_t> Edit();

    // Frees the block.
    void Release();

  private:
    GrowArray<char16_t> block_;
    std::size_t length_ = 0;
    bool lengthValid_ = true;
};

// Pairs of (object, handle): the map from window or dialog handles to the objects behind them.
// Handle is an opaque value such as a window handle; a default-constructed Handle is "none".
// Emptied pairs are reused before the array grows; the array never shrinks.
template <typename Object, typename Handle>
class HandleMap {
  public:
    static constexpr std::size_t kStep = 8;  // pairs

    struct Pair {
        Object* object = nullptr;
        Handle handle{};
    };

    // Stores the pair in the first empty slot, growing by kStep when there is none. False for
    // a null object or when there was no memory.
    bool Add(Object* object, Handle handle) {
        if (object == nullptr) {
            return false;
        }
        for (Pair& pair : pairs_.Items()) {
            if (pair.object == nullptr) {
                pair = Pair{object, handle};
                return true;
            }
        }
        const std::size_t first = pairs_.Capacity();
        if (!pairs_.EnsureIndex(first)) {
            return false;
        }
        pairs_[first] = Pair{object, handle};
        return true;
    }

    // Empties the pair holding object; false when there is none.
    bool Remove(const Object* object) {
        if (object == nullptr) {
            return false;
        }
        for (Pair& pair : pairs_.Items()) {
            if (pair.object == object) {
                pair = Pair{};
                return true;
            }
        }
        return false;
    }

    // The object of the first pair with that handle; null when there is none.
    Object* Find(const Handle& handle) const {
        for (const Pair& pair : pairs_.Items()) {
            if (pair.object != nullptr && pair.handle == handle) {
                return pair.object;
            }
        }
        return nullptr;
    }

    std::size_t Capacity() const { return pairs_.Capacity(); }

  private:
    GrowArray<Pair> pairs_{kStep};
};

}  // namespace zembrin
