#include "common/counted_string.h"

void append_character(counted_string& text, std::uint8_t character)
{
    if (text.length < 255) {
        text.text[text.length] = character;
        ++text.length;
    }
}
