// Frames as PNG files: one pixel per dot and scan line, 8-bit RGB.
#pragma once

#include <filesystem>
#include <string>

#include "sim/frame.h"

namespace host {

// Empty on success, else what went wrong.
std::string write_png(const std::filesystem::path& file, const sim::Frame& frame);

}  // namespace host
