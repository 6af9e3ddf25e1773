#include "host/utf8.h"

namespace host {

namespace {

// The least code each length may carry: anything below has a shorter form.
constexpr char32_t least_code[] = {0, 0, 0x80, 0x800, 0x10000};
constexpr char32_t last_code = 0x10FFFF;

bool is_surrogate(char32_t code)
{
    return code >= 0xD800 && code <= 0xDFFF;
}

std::size_t sequence_length(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead < 0xC0) return 0;  // a continuation byte
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    return 0;
}

}  // namespace

std::optional<Utf8Character> decode_utf8_at(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = sequence_length(lead);
    if (length == 0 || at + length > text.size()) return std::nullopt;
    if (length == 1) return Utf8Character{lead, 1};
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least_code[length] || code > last_code || is_surrogate(code)) return std::nullopt;
    return Utf8Character{code, length};
}

std::vector<char32_t> decode_utf8(std::string_view text)
{
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto character = decode_utf8_at(text, i);
        out.push_back(character ? character->code : 0xFFFD);
        i += character ? character->length : 1;
    }
    return out;
}

}  // namespace host
