#include "window/frame_changes.h"

#include <algorithm>

namespace host {
namespace {

constexpr int band_gap_rows = 4;

}  // namespace

void PendingRows::add(const sim::Frame& frame)
{
    const auto height = static_cast<std::size_t>(std::max(0, frame.height));
    const bool chained = frame.compared_with != 0 && frame.compared_with == last_ &&
                         rows_.size() == height && frame.changed_rows.size() == height;
    last_ = frame.number;
    if (!chained) {
        rows_.assign(height, 0);
        all_ = true;
        return;
    }
    if (all_) return;
    for (std::size_t y = 0; y < height; ++y) {
        if (frame.changed_rows[y] != 0) {
            rows_[y] = 1;
            any_ = true;
        }
    }
}

std::vector<Rect> PendingRows::bands(int width) const
{
    const auto height = static_cast<int>(rows_.size());
    if (all_)
        return height > 0 ? std::vector<Rect>{Rect{0, 0, width, height}} : std::vector<Rect>{};
    std::vector<Rect> bands;
    for (int y = 0; y < height; ++y) {
        if (rows_[static_cast<std::size_t>(y)] == 0) continue;
        if (!bands.empty() && y - (bands.back().y + bands.back().height) < band_gap_rows) {
            bands.back().height = y + 1 - bands.back().y;
        } else {
            bands.push_back(Rect{0, y, width, 1});
        }
    }
    return bands;
}

void PendingRows::clear()
{
    std::fill(rows_.begin(), rows_.end(), 0);
    all_ = false;
    any_ = false;
}

}  // namespace host
