#include "host/nearest_name.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace host {

namespace {

char lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Levenshtein distance, case-blind.
std::size_t distance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t change = diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::optional<std::string_view> nearest_name(std::string_view typed,
                                             std::span<const std::string_view> names)
{
    std::optional<std::string_view> best;
    std::size_t best_distance = 0;
    for (const std::string_view name : names) {
        const std::size_t d = distance(typed, name);
        if (!best || d < best_distance) {
            best = name;
            best_distance = d;
        }
    }
    // One edit in three characters at most: {Entr} is Enter, {Foo} is nothing.
    if (!best || best_distance == 0 || best_distance * 3 > std::max(typed.size(), best->size()))
        return std::nullopt;
    return best;
}

}  // namespace host
