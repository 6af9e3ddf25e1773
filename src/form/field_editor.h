// The one-line editor of every answer: characters, Backspace and Enter, with a block cursor.
#pragma once

#include <cstdint>

#include "common/counted_string.h"

// Cell p of the field is the glyph cell whose rightmost column is x + 8 p; returns at Enter
// with the typed characters (at most longest) in answer.
void edit_field(std::int16_t page, std::int16_t x, std::int16_t y, counted_string& answer,
                std::uint8_t longest);
