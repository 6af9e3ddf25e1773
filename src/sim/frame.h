// One finished picture as the VGA put it out: one pixel per dot and scan line.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

struct Frame {
    int width = 0;                      // 640 in the 256-colour modes, 720 in 9-dot text mode
    int height = 0;                     // 400
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row after row from the top left
    // Frames are numbered as they are completed (from 1). changed_rows[y] is nonzero where row y
    // differs from frame number compared_with; 0 there means no earlier frame to compare with.
    std::uint64_t number = 0;
    std::uint64_t compared_with = 0;
    std::vector<std::uint8_t> changed_rows;
};

}  // namespace sim
