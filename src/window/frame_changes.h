// What changed between the frame on show and the next one: bands of rows with the columns
// that differ, so that only those are scaled and sent to the display.
#pragma once

#include <vector>

#include "sim/frame.h"
#include "window/scaling.h"

namespace host {

// Brings shown up to next, copying only what differs; returns the changed areas in frame
// coordinates, top to bottom (all of it when the size changed, none when nothing did).
std::vector<Rect> take_changes(const sim::Frame& next, sim::Frame& shown);

// The destination area that nearest-neighbour scaling from src_size to dst_size fills from
// the source area `from`.
Rect scaled_area(Rect from, Size src_size, Size dst_size);

}  // namespace host
