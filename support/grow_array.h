// The growth rule shared by every growable array of the program: the capacity rises by whole
// steps until the wanted index fits, and the elements move into a new block of exactly that
// capacity. New elements are value-initialised (zero for plain data).
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zembrin {

// The capacity that makes `index` usable: `capacity` itself when index is below it, otherwise
// capacity raised by `step` as often as needed to exceed index. Nothing when step is 0 or the
// result does not fit in std::size_t.
constexpr std::optional<std::size_t> GrownCapacity(std::size_t capacity,
                                                   std::size_t step,
                                                   std::size_t index) {
    if (index < capacity) {
        return capacity;
    }
    if (step == 0) {
        return std::nullopt;
    }
    const std::size_t steps = (index - capacity) / step + 1;
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    if (steps > (kMax - capacity) / step) {
        return std::nullopt;
    }
    return capacity + steps * step;
}

// A block of elements that grows by the rule above. It starts with capacity 0 and no block.
// A failed growth (no memory, or a size beyond what can be addressed) leaves the array as it was.
template <typename T>
class GrowArray {
  public:
    // A step of 0 would never make room; it is taken as 1.
    explicit GrowArray(std::size_t step) : step_(step == 0 ? 1 : step) {}

    // Makes index usable; true when a block holding it exists afterwards.
    bool EnsureIndex(std::size_t index) {
        const std::optional<std::size_t> capacity = GrownCapacity(Capacity(), step_, index);
        if (!capacity) {
            return false;
        }
        if (*capacity == Capacity()) {
            return true;
        }
        try {
            std::vector<T> grown(*capacity);
            std::move(block_.begin(), block_.end(), grown.begin());
            block_.swap(grown);
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
        return true;
    }

    // Back to capacity 0 without a block.
    void Release() { std::vector<T>().swap(block_); }

    std::size_t Capacity() const { return block_.size(); }
    std::size_t Step() const { return step_; }
    bool HasBlock() const { return !block_.empty(); }

    // Element access within the capacity.
    T& operator[](std::size_t index) { return block_[index]; }
    const T& operator[](std::size_t index) const { return block_[index]; }
    T* Data() { return block_.data(); }
    const T* Data() const { return block_.data(); }
    std::span<T> Items() { return block_; }
    std::span<const T> Items() const { return block_; }

  private:
    std::size_t step_;
    std::vector<T> block_;  // size() is the capacity: grown only through EnsureIndex
};

}  // namespace zembrin
