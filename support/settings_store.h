// The settings file's key/value exchange: one pass over the file, either loading values into
// the caller's variables or saving them from there. The options (app/settings.h) and the report
// list's column layout go through it; the Win32 store writes the settings file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zembrin {

enum class SettingsDirection { Load, Save };

// One load or save pass over the settings. Every operation takes a key and the caller's
// variable and, by the direction, reads into it or writes from it. Loading a key that is missing
// leaves the variable as it was, so the caller puts the default in first. A save answers
// whether the value was written; a load answers true unless said otherwise.
class SettingsStore {
  public:
    explicit SettingsStore(SettingsDirection direction) : direction_(direction) {}
    virtual ~SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    SettingsDirection Direction() const { return direction_; }
    bool IsLoading() const { return direction_ == SettingsDirection::Load; }

    // A 32-bit number; the same exchange as Integer.
    virtual bool Number(std::u16string_view key, std::int32_t& value);
    // A 0/1 flag, exchanged as Integer. A loaded value other than 0 becomes 1, so that
    // flipping the flag with an exclusive-or always turns it off or on.
    virtual bool Flag(std::u16string_view key, std::int32_t& value);
    // A signed 32-bit integer as decimal text.
    virtual bool Integer(std::u16string_view key, std::int32_t& value) = 0;
    // A byte value as hexadecimal text (EncodeHexBytes). bytes is the caller's buffer and size
    // the number of bytes in use (at most bytes.size()). Saving writes the first size bytes.
    // Loading reads at most size bytes into the front of bytes; when at least one byte was read,
    // size becomes the number read and the answer is true; otherwise the buffer and size stay as
    // they were and the answer is false.
    virtual bool Bytes(std::u16string_view key,
                       std::span<std::uint8_t> bytes,
                       std::size_t& size) = 0;
    // A text. Loading gives defaultValue for a missing key and cuts the text to size - 1
    // characters (size counts the terminator; 0 reads nothing).
    virtual bool Text(std::u16string_view key,
                      std::u16string& value,
                      std::u16string_view defaultValue,
                      std::size_t size) = 0;
    // An unsigned 16-bit value, widened without sign and exchanged as Integer.
    virtual bool Word(std::u16string_view key, std::uint16_t& value);
    // A signed 16-bit value, widened with sign and exchanged as Number.
    virtual bool Short(std::u16string_view key, std::int16_t& value);
    // Deletes the key from the file this pass works on.
    virtual bool Remove(std::u16string_view key) = 0;

  private:
    SettingsDirection direction_;
};

}  // namespace zembrin
