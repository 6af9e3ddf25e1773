// The text screen as text: 25 lines of 80 characters from plane 0, as the CRTC shows them.
#pragma once

#include <string>

namespace sim {
class Vga;
}

namespace host {

// Code page 437 as UTF-8, trailing blanks removed, each line ended by a line feed.
std::string dump_text_screen(const sim::Vga& vga);

// Whether the screen is in a text mode (else the dump shows video memory, not text).
bool shows_text(const sim::Vga& vga);

}  // namespace host
