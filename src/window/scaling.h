// Where the picture goes and how it is made: the window's size, the picture's place in it for
// each scaling and aspect, and the scaling itself where the processor draws.
#pragma once

#include <cstdint>
#include <vector>

#include "host/command_line.h"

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

// The window's size at a whole-number scale: 640 x 480 a step at 4:3, 640 x 400 with square dots.
Size window_size(int scale, Aspect aspect = Aspect::four_by_three);
// The largest whole scale whose window fits within 90% of the usable desktop (at least 1).
int default_scale(Size usable_desktop, Aspect aspect = Aspect::four_by_three);
// The picture's place in output, centred: the largest one of the aspect that fits, or for
// integer scaling the largest whole multiple of the frame within that (the frame itself when
// even that does not fit).
Rect picture_area(Size output, Size frame, Scaling scaling, Aspect aspect);
// Sharp scaling on the graphics card: the frame is enlarged by whole numbers with nearest
// neighbour (so each dot stays a crisp block), then smoothed to the picture; only the seams
// between blocks blend. The whole-number factors that just cover the picture, kept within
// max_texture.
Size prescale_factors(Size frame, Size picture, int max_texture);

// One axis of a scaling: output position i shows source `first` blended with source `second`
// by weight/256 (weight 0: first alone).
struct AxisStep {
    int first = 0;
    int second = 0;
    int weight = 0;
    friend bool operator==(const AxisStep&, const AxisStep&) = default;
};
// Sharp: as the enlargement by the smallest whole factor that covers target, then a linear
// filter to target, would sample it. Nearest and integer: the source under each position.
std::vector<AxisStep> map_axis(int source, int target, Scaling scaling);

// Scaling where the processor draws the picture: each source row is scaled across once, and
// each picture row is a copy of one such row or, at a sharp seam, a blend of two.
class SoftwareScaler {
public:
    SoftwareScaler() = default;
    SoftwareScaler(Size frame, Size picture, Scaling scaling);
    bool matches(Size frame, Size picture, Scaling scaling) const
    {
        return frame == frame_ && picture == picture_ && scaling == scaling_;
    }
    // Draws the picture rows that the frame's changed rows feed (all of them when changed is
    // null) into dst (pitch in pixels); returns the bands of picture rows drawn, top to bottom,
    // in picture coordinates (valid until the next draw).
    const std::vector<Rect>& draw(const std::uint32_t* frame, const std::uint8_t* changed,
                                  std::uint32_t* dst, int dst_pitch);

private:
    // One row at the frame's width made a picture row.
    void scale_across(const std::uint32_t* source, std::uint32_t* out) const;
    // Source row `row` scaled across: made into `into` unless it was made already this draw.
    const std::uint32_t* scaled_row(const std::uint32_t* frame, int row, std::uint32_t* into);
    // A picture row that shows one source row.
    void draw_line(const std::uint32_t* frame, int row, std::uint32_t* out);
    // A picture row that blends two source rows.
    void draw_seam(const std::uint32_t* frame, const AxisStep& step, std::uint32_t* out);

    Size frame_;
    Size picture_;
    Scaling scaling_ = Scaling::sharp;
    std::vector<AxisStep> columns_;
    std::vector<AxisStep> rows_;
    bool plain_columns_ = false;  // no blends across: a lookup per pixel
    // The last two source rows scaled across (a blend needs both neighbours): where they were
    // made, a picture row or one of the spare rows.
    std::vector<std::uint32_t> spare_[2];
    std::vector<std::uint32_t> blended_;  // two source rows blended, not yet scaled across
    std::vector<Rect> bands_;             // kept from draw to draw: no allocation a frame
    int made_row_[2] = {-1, -1};
    const std::uint32_t* made_at_[2] = {nullptr, nullptr};
};

}  // namespace host
