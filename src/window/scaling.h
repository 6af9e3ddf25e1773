// Where the picture goes: the window's size, the 4:3 picture inside it, and the whole-number
// prescale of sharp bilinear scaling.
#pragma once

#include <cstdint>

namespace host {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The picture at scale 1: 640 dots shown 4:3.
inline constexpr Size base_picture = {640, 480};

// The window's size at a whole-number scale.
Size window_size(int scale);
// The largest whole scale whose picture fits within 90% of the usable desktop (at least 1).
int default_scale(Size usable_desktop);
// The largest 4:3 picture that fits output, centred, on whole pixels.
Rect letterbox(Size output);
// Sharp bilinear: the frame is first enlarged by whole numbers with nearest-neighbour (so each
// dot stays a crisp block), then smoothed down to the picture; only the seams between blocks
// blend. The whole-number factors that just cover the picture, kept within max_texture.
Size prescale_factors(Size frame, Size picture, int max_texture);
// Nearest-neighbour scaling where the processor draws the picture itself: each output row is
// made once per source row and copied for the rows that repeat it. dst_pitch in pixels.
void scale_nearest(const std::uint32_t* src, Size src_size, std::uint32_t* dst, int dst_pitch,
                   Size dst_size);
// The same for only the part `region` of the destination (in its coordinates).
void scale_nearest(const std::uint32_t* src, Size src_size, std::uint32_t* dst, int dst_pitch,
                   Size dst_size, Rect region);

}  // namespace host
