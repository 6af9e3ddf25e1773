// Which rows of the frame on show the display does not show yet, gathered from the frames the
// VGA completed since the last present (each says which of its rows differ from the one before).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/frame.h"
#include "window/scaling.h"

namespace host {

class PendingRows {
public:
    // A completed frame: its changed rows join the pending ones; all of it is pending when it
    // was not compared with the frame added before it (a frame went by unseen) or its size is new.
    void add(const sim::Frame& frame);
    // All of it is to be drawn again (the window was uncovered or resized).
    void mark_all() { all_ = true; }
    bool any() const { return all_ || any_; }
    bool all() const { return all_; }
    // Per row of the last frame added: nonzero where it is to be drawn (when not all()).
    const std::uint8_t* rows() const { return rows_.data(); }
    // The pending rows as bands of whole rows of the given width, top to bottom; rows closer
    // than a few apart join one band (fewer, slightly larger updates).
    std::vector<Rect> bands(int width) const;
    // The display shows them now.
    void clear();

private:
    std::vector<std::uint8_t> rows_;
    std::uint64_t last_ = 0;  // the number of the frame added last
    bool all_ = true;
    bool any_ = false;
};

}  // namespace host
