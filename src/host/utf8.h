// UTF-8, as key scripts and the window's text input arrive in it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

struct Utf8Character {
    char32_t code;
    std::size_t length;  // in bytes
};

// The character that starts at text[at], or nothing when the bytes there are no well-formed
// UTF-8: a stray continuation byte, a cut sequence, an overlong form, a surrogate, or a code
// beyond U+10FFFF.
std::optional<Utf8Character> decode_utf8_at(std::string_view text, std::size_t at);
// All of text; each byte that starts no well-formed character becomes U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text);

}  // namespace host
