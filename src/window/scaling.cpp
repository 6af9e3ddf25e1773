#include "window/scaling.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace host {
namespace {

constexpr int fit_percent = 90;

int ceil_div(int a, int b)
{
    return (a + b - 1) / b;
}

}  // namespace

Size window_size(int scale)
{
    return Size{base_picture.width * scale, base_picture.height * scale};
}

int default_scale(Size usable_desktop)
{
    int scale = 1;
    while (true) {
        const Size next = window_size(scale + 1);
        if (next.width * 100 > usable_desktop.width * fit_percent ||
            next.height * 100 > usable_desktop.height * fit_percent) {
            return scale;
        }
        ++scale;
    }
}

Rect letterbox(Size output)
{
    if (output.width <= 0 || output.height <= 0) return Rect{};
    int width = output.width;
    int height = width * 3 / 4;
    if (height > output.height) {
        height = output.height;
        width = height * 4 / 3;
    }
    return Rect{(output.width - width) / 2, (output.height - height) / 2, width, height};
}

Size prescale_factors(Size frame, Size picture, int max_texture)
{
    if (frame.width <= 0 || frame.height <= 0) return Size{1, 1};
    const int x =
        std::clamp(ceil_div(picture.width, frame.width), 1, std::max(1, max_texture / frame.width));
    const int y = std::clamp(ceil_div(picture.height, frame.height), 1,
                             std::max(1, max_texture / frame.height));
    return Size{x, y};
}

void scale_nearest(const std::uint32_t* src, Size src_size, std::uint32_t* dst, int dst_pitch,
                   Size dst_size)
{
    scale_nearest(src, src_size, dst, dst_pitch, dst_size,
                  Rect{0, 0, dst_size.width, dst_size.height});
}

void scale_nearest(const std::uint32_t* src, Size src_size, std::uint32_t* dst, int dst_pitch,
                   Size dst_size, Rect region)
{
    const int x_end = std::min(region.x + region.width, dst_size.width);
    const int y_end = std::min(region.y + region.height, dst_size.height);
    const int x_begin = std::max(region.x, 0);
    if (x_begin >= x_end) return;
    const auto width = static_cast<std::size_t>(x_end - x_begin);
    std::vector<int> column(width);
    for (int x = x_begin; x < x_end; ++x) {
        column[static_cast<std::size_t>(x - x_begin)] =
            static_cast<int>(static_cast<std::int64_t>(x) * src_size.width / dst_size.width);
    }
    // The common case (a 640-dot frame in a window of twice 640): a tight loop.
    const bool doubled = dst_size.width == 2 * src_size.width && x_begin % 2 == 0 && width % 2 == 0;
    int made_from = -1;
    const std::uint32_t* made = nullptr;
    for (int y = std::max(region.y, 0); y < y_end; ++y) {
        const int from =
            static_cast<int>(static_cast<std::int64_t>(y) * src_size.height / dst_size.height);
        std::uint32_t* row = dst + static_cast<std::ptrdiff_t>(y) * dst_pitch + x_begin;
        if (from == made_from) {
            std::memcpy(row, made, width * sizeof *row);
            continue;
        }
        const std::uint32_t* source = src + static_cast<std::ptrdiff_t>(from) * src_size.width;
        if (dst_size.width == src_size.width) {
            std::memcpy(row, source + x_begin, width * sizeof *row);
        } else if (doubled) {
            const std::uint32_t* pair = source + x_begin / 2;
            for (std::size_t x = 0; x < width / 2; ++x) row[2 * x] = row[2 * x + 1] = pair[x];
        } else {
            for (std::size_t x = 0; x < width; ++x) row[x] = source[column[x]];
        }
        made_from = from;
        made = row;
    }
}

}  // namespace host
