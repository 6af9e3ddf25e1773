// A decimal number that fills the whole text: [-]digits[.digits][e[+-]digits], with no space,
// plus sign, hexadecimal or infinity. Correctly rounded (strtod; the programs never change the
// C locale, so the point is always '.'). Too large for a double gives an infinity; too small to
// tell from zero, nothing.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace host {

inline std::optional<double> parse_decimal(std::string_view text)
{
    const std::string_view allowed = "0123456789.eE+-";
    if (text.empty() || text.find_first_not_of(allowed) != std::string_view::npos) return {};
    if (text.front() == '+' || text.front() == 'e' || text.front() == 'E') return {};
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return {};
    if (errno == ERANGE && !std::isinf(value)) return {};
    return value;
}

}  // namespace host
