// A length byte followed by up to 255 characters (8-bit codes).
#pragma once

#include <cstdint>

struct counted_string {
    std::uint8_t length;
    std::uint8_t text[255];
};
