#include "host/window_scaling.h"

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
    std::vector<int> column(static_cast<std::size_t>(dst_size.width));
    for (int x = 0; x < dst_size.width; ++x) {
        column[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<std::int64_t>(x) * src_size.width / dst_size.width);
    }
    int made_from = -1;
    const std::uint32_t* made = nullptr;
    for (int y = 0; y < dst_size.height; ++y) {
        const int from =
            static_cast<int>(static_cast<std::int64_t>(y) * src_size.height / dst_size.height);
        std::uint32_t* row = dst + static_cast<std::ptrdiff_t>(y) * dst_pitch;
        if (from == made_from) {
            std::memcpy(row, made, static_cast<std::size_t>(dst_size.width) * sizeof *row);
            continue;
        }
        const std::uint32_t* source = src + static_cast<std::ptrdiff_t>(from) * src_size.width;
        if (dst_size.width == 2 * src_size.width) {
            // The common case (a 640-dot frame in a window of twice 640): a tight loop.
            for (int x = 0; x < src_size.width; ++x) row[2 * x] = row[2 * x + 1] = source[x];
        } else {
            for (int x = 0; x < dst_size.width; ++x) {
                row[x] = source[column[static_cast<std::size_t>(x)]];
            }
        }
        made_from = from;
        made = row;
    }
}

}  // namespace host
