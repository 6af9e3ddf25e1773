// A length byte followed by up to 255 characters (8-bit codes).
#pragma once

#include <cstddef>
#include <cstdint>

struct counted_string {
    std::uint8_t length;
    std::uint8_t text[255];
};

// A constant counted string from a literal, made when the program is built.
template <std::size_t size>
constexpr counted_string make_counted_string(const char (&literal)[size])
{
    static_assert(size - 1 <= 255, "a counted string holds at most 255 characters");
    counted_string result{};
    result.length = static_cast<std::uint8_t>(size - 1);
    for (std::size_t i = 0; i + 1 < size; ++i) {
        result.text[i] = static_cast<std::uint8_t>(literal[i]);
    }
    return result;
}
