// The nearest of some names to a mistyped one, for a "did you mean" hint.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace host {

// The name closest to typed by edits of single characters (case-blind), when it is close
// enough to be a likely typo; nothing otherwise.
std::optional<std::string_view> nearest_name(std::string_view typed,
                                             std::span<const std::string_view> names);

}  // namespace host
