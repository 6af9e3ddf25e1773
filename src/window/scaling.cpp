#include "window/scaling.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

constexpr int fit_percent = 90;
constexpr int full_weight = 256;

int ceil_div(int a, int b)
{
    return (a + b - 1) / b;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// The largest rectangle of ratio across:down that fits output, centred.
Rect fit(Size output, std::int64_t across, std::int64_t down)
{
    int width = output.width;
    auto height = static_cast<int>(width * down / across);
    if (height > output.height) {
        height = output.height;
        width = static_cast<int>(height * across / down);
    }
    return Rect{(output.width - width) / 2, (output.height - height) / 2, width, height};
}

// 0x00RRGGBB pixels mixed channel by channel, weight/256 of q.
std::uint32_t blend(std::uint32_t p, std::uint32_t q, int weight)
{
    const auto w = static_cast<std::uint32_t>(weight);
    const std::uint32_t v = full_weight - w;
    const std::uint32_t red_blue = ((p & 0xFF00FF) * v + (q & 0xFF00FF) * w + 0x800080) >> 8;
    const std::uint32_t green = ((p & 0x00FF00) * v + (q & 0x00FF00) * w + 0x008000) >> 8;
    return (red_blue & 0xFF00FF) | (green & 0x00FF00);
}

// Two rows mixed byte by byte (each channel alike), weight/256 of lower; in blocks of 16 bytes
// that the compiler turns into vector instructions.
std::uint8_t mix(std::uint8_t a, std::uint8_t b, std::uint16_t v, std::uint16_t w)
{
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(a * v + b * w + 0x80) >> 8);
}

void blend_rows(const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower,
                std::uint8_t* __restrict out, std::size_t bytes, int weight)
{
    const auto w = static_cast<std::uint16_t>(weight);
    const auto v = static_cast<std::uint16_t>(full_weight - weight);
    constexpr std::size_t block = 16;
    std::size_t i = 0;
    for (; i + block <= bytes; i += block) {
        for (std::size_t j = 0; j < block; ++j) out[i + j] = mix(upper[i + j], lower[i + j], v, w);
    }
    for (; i < bytes; ++i) out[i] = mix(upper[i], lower[i], v, w);
}

// Each pixel twice; in blocks the compiler turns into vector instructions.
void double_pixels(const std::uint32_t* __restrict source, std::uint32_t* __restrict out,
                   std::size_t count)
{
    constexpr std::size_t block = 8;
    std::size_t x = 0;
    for (; x + block <= count; x += block) {
        for (std::size_t j = 0; j < block; ++j) {
            out[2 * (x + j)] = source[x + j];
            out[2 * (x + j) + 1] = source[x + j];
        }
    }
    for (; x < count; ++x) out[2 * x] = out[2 * x + 1] = source[x];
}

const std::uint8_t* as_bytes(const std::uint32_t* pixels)
{
    return reinterpret_cast<const std::uint8_t*>(pixels);
}

std::uint8_t* as_bytes(std::uint32_t* pixels)
{
    return reinterpret_cast<std::uint8_t*>(pixels);
}

AxisStep sharp_step(int i, int source, int target)
{
    // Sampled at its centre, output position i falls between two texels of the enlargement.
    const int factor = std::max(1, ceil_div(target, source));
    const std::int64_t enlarged = static_cast<std::int64_t>(factor) * source;
    const std::int64_t numerator = (2 * static_cast<std::int64_t>(i) + 1) * enlarged - target;
    const std::int64_t denominator = 2 * static_cast<std::int64_t>(target);
    const std::int64_t texel = floor_div(numerator, denominator);
    const std::int64_t rest = numerator - texel * denominator;
    const auto first = static_cast<int>(std::clamp<std::int64_t>(texel, 0, enlarged - 1) / factor);
    const auto second =
        static_cast<int>(std::clamp<std::int64_t>(texel + 1, 0, enlarged - 1) / factor);
    const auto weight = static_cast<int>((rest * full_weight + denominator / 2) / denominator);
    if (first == second || weight == 0) return {first, first, 0};
    if (weight >= full_weight) return {second, second, 0};
    return {first, second, weight};
}

}  // namespace

Size window_size(int scale, Aspect aspect)
{
    const int height = aspect == Aspect::square ? 400 : 480;
    return Size{640 * scale, height * scale};
}

int default_scale(Size usable_desktop, Aspect aspect)
{
    int scale = 1;
    while (true) {
        const Size next = window_size(scale + 1, aspect);
        if (next.width * 100 > usable_desktop.width * fit_percent ||
            next.height * 100 > usable_desktop.height * fit_percent) {
            return scale;
        }
        ++scale;
    }
}

Rect picture_area(Size output, Size frame, Scaling scaling, Aspect aspect)
{
    if (output.width <= 0 || output.height <= 0 || frame.width <= 0 || frame.height <= 0)
        return Rect{};
    const Rect area =
        aspect == Aspect::square ? fit(output, frame.width, frame.height) : fit(output, 4, 3);
    if (scaling != Scaling::integer) return area;
    const int across = std::max(1, area.width / frame.width);
    const int down = std::max(1, area.height / frame.height);
    const Size size{std::min(across * frame.width, output.width),
                    std::min(down * frame.height, output.height)};
    return Rect{(output.width - size.width) / 2, (output.height - size.height) / 2, size.width,
                size.height};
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

std::vector<AxisStep> map_axis(int source, int target, Scaling scaling)
{
    std::vector<AxisStep> steps(static_cast<std::size_t>(std::max(0, target)));
    if (source <= 0) return steps;
    for (int i = 0; i < target; ++i) {
        if (scaling == Scaling::sharp) {
            steps[static_cast<std::size_t>(i)] = sharp_step(i, source, target);
        } else {
            const auto from = static_cast<int>((2 * static_cast<std::int64_t>(i) + 1) * source /
                                               (2 * static_cast<std::int64_t>(target)));
            steps[static_cast<std::size_t>(i)] = {from, from, 0};
        }
    }
    return steps;
}

SoftwareScaler::SoftwareScaler(Size frame, Size picture, Scaling scaling)
    : frame_(frame),
      picture_(picture),
      scaling_(scaling),
      columns_(map_axis(frame.width, picture.width, scaling)),
      rows_(map_axis(frame.height, picture.height, scaling))
{
    plain_columns_ = std::all_of(columns_.begin(), columns_.end(),
                                 [](const AxisStep& step) { return step.weight == 0; });
    for (std::vector<std::uint32_t>& row : spare_)
        row.resize(static_cast<std::size_t>(std::max(0, picture.width)));
    blended_.resize(static_cast<std::size_t>(std::max(0, frame.width)));
}

void SoftwareScaler::scale_across(const std::uint32_t* source, std::uint32_t* out) const
{
    const auto width = static_cast<std::size_t>(picture_.width);
    if (plain_columns_ && picture_.width == frame_.width) {
        std::memcpy(out, source, width * sizeof *out);
    } else if (plain_columns_ && picture_.width == 2 * frame_.width) {
        double_pixels(source, out, static_cast<std::size_t>(frame_.width));
    } else if (plain_columns_) {
        for (std::size_t x = 0; x < width; ++x) out[x] = source[columns_[x].first];
    } else {
        for (std::size_t x = 0; x < width; ++x) {
            const AxisStep& step = columns_[x];
            out[x] = step.weight == 0 ? source[step.first]
                                      : blend(source[step.first], source[step.second], step.weight);
        }
    }
}

const std::uint32_t* SoftwareScaler::scaled_row(const std::uint32_t* frame, int row,
                                                std::uint32_t* into)
{
    // Rows come in order and a blend takes two neighbours: one slot for odd, one for even.
    const int slot = row & 1;
    if (made_row_[slot] == row) return made_at_[slot];
    made_row_[slot] = row;
    made_at_[slot] = into;
    scale_across(frame + static_cast<std::ptrdiff_t>(row) * frame_.width, into);
    return into;
}

void SoftwareScaler::draw_line(const std::uint32_t* frame, int row, std::uint32_t* out)
{
    // Made straight into the picture the first time, copied from there after.
    const std::uint32_t* made = scaled_row(frame, row, out);
    if (made != out) std::memcpy(out, made, static_cast<std::size_t>(picture_.width) * sizeof *out);
}

void SoftwareScaler::draw_seam(const std::uint32_t* frame, const AxisStep& step, std::uint32_t* out)
{
    const auto frame_width = static_cast<std::size_t>(frame_.width);
    const std::uint32_t* upper = frame + static_cast<std::size_t>(step.first) * frame_width;
    const std::uint32_t* lower = frame + static_cast<std::size_t>(step.second) * frame_width;
    // A double-scanned line blends with its own copy: the blend is that line as it is.
    if (std::memcmp(upper, lower, frame_width * sizeof *upper) == 0)
        return draw_line(frame, step.first, out);
    const auto bytes = [](std::size_t pixels) { return pixels * sizeof(std::uint32_t); };
    if (plain_columns_) {
        // Each picture column shows one frame column, so blending the lines before scaling
        // them across gives the same pixels from fewer of them.
        if (picture_.width == frame_.width) {
            blend_rows(as_bytes(upper), as_bytes(lower), as_bytes(out), bytes(frame_width),
                       step.weight);
            return;
        }
        blend_rows(as_bytes(upper), as_bytes(lower), as_bytes(blended_.data()), bytes(frame_width),
                   step.weight);
        scale_across(blended_.data(), out);
        return;
    }
    const auto spare = [&](int row) { return spare_[row & 1].data(); };
    const std::uint32_t* upper_across = scaled_row(frame, step.first, spare(step.first));
    const std::uint32_t* lower_across = scaled_row(frame, step.second, spare(step.second));
    blend_rows(as_bytes(upper_across), as_bytes(lower_across), as_bytes(out),
               bytes(static_cast<std::size_t>(picture_.width)), step.weight);
}

const std::vector<Rect>& SoftwareScaler::draw(const std::uint32_t* frame,
                                              const std::uint8_t* changed, std::uint32_t* dst,
                                              int dst_pitch)
{
    made_row_[0] = made_row_[1] = -1;  // the frame is new, and so may be dst
    std::vector<Rect>& bands = bands_;
    bands.clear();
    for (int y = 0; y < picture_.height; ++y) {
        const AxisStep& step = rows_[static_cast<std::size_t>(y)];
        const bool due = changed == nullptr || changed[step.first] != 0 ||
                         (step.weight != 0 && changed[step.second] != 0);
        if (!due) continue;
        std::uint32_t* out = dst + static_cast<std::ptrdiff_t>(y) * dst_pitch;
        if (step.weight == 0) {
            draw_line(frame, step.first, out);
        } else {
            draw_seam(frame, step, out);
        }
        if (!bands.empty() && bands.back().y + bands.back().height == y) {
            ++bands.back().height;
        } else {
            bands.push_back(Rect{0, y, picture_.width, 1});
        }
    }
    return bands;
}

}  // namespace host
