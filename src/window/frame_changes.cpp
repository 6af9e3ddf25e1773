#include "window/frame_changes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace host {
namespace {

// Changed rows closer than this join one band: fewer, slightly larger updates.
constexpr int band_gap_rows = 4;

struct Span {
    int first = 0;
    int end = 0;  // one past the last changed column; 0: unchanged
};

Span changed_span(const std::uint32_t* next, const std::uint32_t* shown, int width)
{
    const auto bytes = static_cast<std::size_t>(width) * sizeof *next;
    if (std::memcmp(next, shown, bytes) == 0) return {};
    int first = 0;
    while (next[first] == shown[first]) ++first;
    int end = width;
    while (next[end - 1] == shown[end - 1]) --end;
    return {first, end};
}

int ceil_scaled(int value, int to, int from)
{
    return static_cast<int>((static_cast<std::int64_t>(value) * to + from - 1) / from);
}

}  // namespace

std::vector<Rect> take_changes(const sim::Frame& next, sim::Frame& shown)
{
    if (next.width != shown.width || next.height != shown.height ||
        next.pixels.size() != shown.pixels.size()) {
        shown = next;
        if (next.width <= 0 || next.height <= 0) return {};
        return {Rect{0, 0, next.width, next.height}};
    }
    std::vector<Rect> bands;
    int band_end_row = 0;
    for (int y = 0; y < next.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(next.width);
        const Span span = changed_span(&next.pixels[row], &shown.pixels[row], next.width);
        if (span.end == 0) continue;
        std::memcpy(&shown.pixels[row + static_cast<std::size_t>(span.first)],
                    &next.pixels[row + static_cast<std::size_t>(span.first)],
                    static_cast<std::size_t>(span.end - span.first) * sizeof(std::uint32_t));
        if (!bands.empty() && y - band_end_row < band_gap_rows) {
            Rect& band = bands.back();
            const int left = std::min(band.x, span.first);
            const int right = std::max(band.x + band.width, span.end);
            band = Rect{left, band.y, right - left, y + 1 - band.y};
        } else {
            bands.push_back(Rect{span.first, y, span.end - span.first, 1});
        }
        band_end_row = y + 1;
    }
    return bands;
}

Rect scaled_area(Rect from, Size src_size, Size dst_size)
{
    if (src_size.width <= 0 || src_size.height <= 0) return Rect{};
    const int x0 = ceil_scaled(from.x, dst_size.width, src_size.width);
    const int x1 = ceil_scaled(from.x + from.width, dst_size.width, src_size.width);
    const int y0 = ceil_scaled(from.y, dst_size.height, src_size.height);
    const int y1 = ceil_scaled(from.y + from.height, dst_size.height, src_size.height);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace host
