#include "host/png_file.h"

#include <png.h>

#include <cstdint>
#include <system_error>
#include <vector>

namespace host {

std::string write_png(const std::filesystem::path& file, const sim::Frame& frame)
{
    if (frame.width <= 0 || frame.height <= 0) return "no frame to save";
    std::vector<std::uint8_t> rgb;
    rgb.reserve(frame.pixels.size() * 3);
    for (const std::uint32_t pixel : frame.pixels) {
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGB;
    // Written beside it and renamed, so that nobody ever sees half a picture under its name.
    std::filesystem::path partial = file;
    partial += ".partial";
    if (!png_image_write_to_file(&image, partial.c_str(), 0, rgb.data(), 0, nullptr)) {
        std::string error = image.message;
        png_image_free(&image);
        std::filesystem::remove(partial);
        return "cannot write " + file.string() + ": " + error;
    }
    std::error_code failure;
    std::filesystem::rename(partial, file, failure);
    if (failure) {
        std::filesystem::remove(partial);
        return "cannot write " + file.string() + ": " + failure.message();
    }
    return {};
}

}  // namespace host
