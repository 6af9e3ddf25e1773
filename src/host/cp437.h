// Code page 437, the PC's character set, and Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// The character the PC shows for code (0 shows as a blank).
char32_t cp437_to_unicode(std::uint8_t code);
// The code that shows c, if any.
std::optional<std::uint8_t> unicode_to_cp437(char32_t c);
void append_utf8(std::string& out, char32_t c);

}  // namespace host
