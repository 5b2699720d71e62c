#include "support/containers.h"

#include <algorithm>

namespace zembrin {

StringList::StringList() : pool_(kPoolStep), offsets_(kOffsetStep), starts_(kStartStep) {}

int StringList::Add(std::u16string_view text) {
    const std::size_t offset = poolLength_;
    const std::size_t index = static_cast<std::size_t>(count_);
    // Both tables are grown before anything is written, so a failure changes nothing.
    if (offset + text.size() < offset || !pool_.EnsureIndex(offset + text.size()) ||
        !offsets_.EnsureIndex(index)) {
        return -1;
    }
    std::copy(text.begin(), text.end(), pool_.Data() + offset);
    pool_[offset + text.size()] = u'\0';
    poolLength_ = offset + text.size() + 1;
    offsets_[index] = offset;
    return count_++;
}

std::optional<std::u16string_view> StringList::Get(int index) const {
    if (index < 0 || index >= count_) {
        return std::nullopt;
    }
    const std::size_t i = static_cast<std::size_t>(index);
    const std::size_t offset = offsets_[i];
    const std::size_t end =
        i + 1 < static_cast<std::size_t>(count_) ? offsets_[i + 1] : poolLength_;
    return std::u16string_view(pool_.Data() + offset, end - offset - 1);
}

void StringList::Clear() {
    pool_.Release();
    offsets_.Release();
    starts_.Release();
    poolLength_ = 0;
    count_ = 0;
    startCount_ = 0;
    searchCount_ = 0;
}

bool StringList::SetArgumentStart(int argument, std::size_t position) {
    if (argument < 0) {
        return false;
    }
    const std::size_t index = static_cast<std::size_t>(argument);
    if (!starts_.EnsureIndex(index)) {
        return false;
    }
    // Arguments skipped since the last record began without a character of their own.
    for (std::size_t i = static_cast<std::size_t>(startCount_); i < index; ++i) {
        starts_[i] = kNoPosition;
    }
    starts_[index] = position;
    startCount_ = std::max(startCount_, argument + 1);
    return true;
}

std::optional<std::size_t> StringList::ArgumentStart(int argument) const {
    if (argument < 0 || argument >= startCount_ ||
        starts_[static_cast<std::size_t>(argument)] == kNoPosition) {
        return std::nullopt;
    }
    return starts_[static_cast<std::size_t>(argument)];
}

void StringList::SetSearchCount(int count) {
    searchCount_ = std::clamp(count, 0, count_);
}

TextBuffer::TextBuffer(std::size_t step) : block_(step) {}

bool TextBuffer::Reserve(std::size_t count) {
    const bool hadBlock = block_.HasBlock();
    if (!block_.EnsureIndex(count)) {
        return false;
    }
    if (!hadBlock) {
        block_[0] = u'\0';
        length_ = 0;
        lengthValid_ = true;
    }
    return true;
}

bool TextBuffer::Append(std::u16string_view text) {
    const std::size_t length = Length();
    if (length + text.size() < length || !block_.EnsureIndex(length + text.size())) {
        return false;
    }
    std::copy(text.begin(), text.end(), block_.Data() + length);
    block_[length + text.size()] = u'\0';
    length_ = length + text.size();
    lengthValid_ = true;
    return true;
}

void TextBuffer::Clear() {
    if (block_.HasBlock()) {
        block_[0] = u'\0';
    }
    length_ = 0;
    lengthValid_ = true;
}

const char16_t* TextBuffer::Text() const {
    return block_.HasBlock() ? block_.Data() : u"";
}

std::size_t TextBuffer::Length() const {
    if (!block_.HasBlock()) {
        return 0;
    }
    if (lengthValid_) {
        return length_;
    }
    const std::span<const char16_t> items = block_.Items();
    const auto end = std::find(items.begin(), items.end() - 1, u'\0');
    return static_cast<std::size_t>(end - items.begin());
}

std::span<char16_t> TextBuffer::Edit() {
    if (!block_.HasBlock()) {
        return {};
    }
    // The last place keeps a terminator whatever the caller writes.
    const std::span<char16_t> items = block_.Items();
    items.back() = u'\0';
    lengthValid_ = false;
    return items.first(items.size() - 1);
}

void TextBuffer::Release() {
    block_.Release();
    length_ = 0;
    lengthValid_ = true;
}

}  // namespace zembrin
