// Strict UTF-8: the texts that outside sources (network names, translators' files) may send in
// UTF-8 are read as such only when their bytes are valid UTF-8 without doubt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zembrin {

// The UTF-16 text of bytes when they are well-formed UTF-8: no overlong forms, no encoded
// surrogates, nothing above U+10FFFF, no stray or missing continuation bytes. Nothing otherwise.
// Plain ASCII is valid UTF-8.
std::optional<std::u16string> DecodeStrictUtf8(std::string_view bytes);

}  // namespace zembrin
