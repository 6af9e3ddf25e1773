// The US keyboard layout that the simulated PC's BIOS assumes, for front ends that type text.
#pragma once

#include <cstdint>

namespace host {

// The scan code of the key that types this printable ASCII character (20h-7Eh), shifted or
// not; 0 for any other character.
std::uint8_t us_scan_code_of(char32_t character);

}  // namespace host
