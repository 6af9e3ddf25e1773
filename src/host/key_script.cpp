#include "host/key_script.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <vector>

#include "host/cp437.h"
#include "host/us_keyboard.h"
#include "host/utf8.h"

namespace host {

namespace {

constexpr long most_repeats = 100000;

struct NamedKey {
    std::string_view name;
    std::uint16_t word;
};

constexpr std::array<NamedKey, 26> named_keys = {{
    {"Enter", 0x1C0D}, {"Backspace", 0x0E08}, {"Esc", 0x011B},   {"Tab", 0x0F09},  {"Up", 0x4800},
    {"Down", 0x5000},  {"Left", 0x4B00},      {"Right", 0x4D00}, {"Home", 0x4700}, {"End", 0x4F00},
    {"PgUp", 0x4900},  {"PgDn", 0x5100},      {"Ins", 0x5200},   {"Del", 0x5300},  {"F1", 0x3B00},
    {"F2", 0x3C00},    {"F3", 0x3D00},        {"F4", 0x3E00},    {"F5", 0x3F00},   {"F6", 0x4000},
    {"F7", 0x4100},    {"F8", 0x4200},        {"F9", 0x4300},    {"F10", 0x4400},  {"F11", 0x8500},
    {"F12", 0x8600},
}};

std::uint16_t key_word(std::uint8_t scan, std::uint8_t character)
{
    return static_cast<std::uint16_t>(scan << 8 | character);
}

// The key that gives character code n: its own key for ASCII, Ctrl with a key for control
// codes, Alt and the keypad for the rest (scan code 0).
std::uint16_t key_for_code(std::uint8_t n)
{
    if (const std::uint8_t scan = us_scan_code_of(n)) return key_word(scan, n);
    switch (n) {
        case 0x00:
            return 0x0300;  // Ctrl-2
        case 0x08:
            return 0x0E08;
        case 0x09:
            return 0x0F09;
        case 0x0D:
            return 0x1C0D;
        case 0x1B:
            return 0x011B;
        case 0x1C:
            return 0x2B1C;
        case 0x1D:
            return 0x1B1D;
        case 0x1E:
            return 0x071E;
        case 0x1F:
            return 0x0C1F;
        case 0x7F:
            return 0x0E7F;
        default:
            break;
    }
    if (n < 0x1B) return key_word(us_scan_code_of(U'a' + n - 1), n);  // Ctrl and a letter
    return n;
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    ParsedKeys parse()
    {
        while (i_ < text_.size() && !result_.error) step();
        return std::move(result_);
    }

private:
    void fail(std::size_t at, std::string message)
    {
        if (!result_.error) result_.error = KeyScriptError{at + 1, std::move(message)};
    }

    void add(std::uint16_t word, sim::KeyAction action = sim::KeyAction::entry, long times = 1)
    {
        for (long k = 0; k < times; ++k) {
            result_.keys.push_back({word, action, wait_});
            wait_ = 0;
        }
    }

    void step()
    {
        const char c = text_[i_];
        if (c == '{' && i_ + 1 < text_.size() && text_[i_ + 1] == '{') {
            add(key_for_code('{'));
            i_ += 2;
        } else if (c == '}') {
            if (i_ + 1 < text_.size() && text_[i_ + 1] == '}') {
                add(key_for_code('}'));
                i_ += 2;
            } else {
                fail(i_, "a lone '}' (type }} for a brace)");
            }
        } else if (c == '{') {
            braced();
        } else {
            character();
        }
    }

    void character()
    {
        const auto byte = static_cast<unsigned char>(text_[i_]);
        if (byte >= 0x20 && byte <= 0x7E) {
            add(key_for_code(byte));
            ++i_;
            return;
        }
        if (byte < 0x80) return fail(i_, "a control character (name the key, as {Enter})");
        const auto c = decode_utf8_at(text_, i_);
        if (!c) return fail(i_, "invalid UTF-8");
        const auto code = unicode_to_cp437(c->code);
        if (!code) return fail(i_, "a character that code page 437 does not have");
        add(*code);  // Alt and the keypad: scan code 0
        i_ += c->length;
    }

    void braced()
    {
        const std::size_t close = text_.find('}', i_);
        if (close == std::string_view::npos) return fail(i_, "'{' without its '}'");
        const std::string_view body = text_.substr(i_ + 1, close - i_ - 1);
        const std::size_t at = i_;
        i_ = close + 1;
        if (body.size() > 5 && same_name(body.substr(0, 5), "wait "))
            return wait(at, body.substr(5));
        const std::size_t star = body.find('*');
        const std::string_view name = body.substr(0, star);
        long times = 1;
        if (star != std::string_view::npos &&
            !number(body.substr(star + 1), times, 1, most_repeats))
            return fail(at, "a repeat count must be a whole number from 1 to 100000");
        if (name.size() > 1 && name[0] == '#') {
            long code = 0;
            if (!number(name.substr(1), code, 0, 255))
                return fail(at, "{#N} takes a character code from 0 to 255");
            return add(key_for_code(static_cast<std::uint8_t>(code)), sim::KeyAction::entry, times);
        }
        if (same_name(name, "Ctrl-Break")) return add(0, sim::KeyAction::ctrl_break, times);
        if (same_name(name, "Pause")) return add(0, sim::KeyAction::pause, times);
        for (const NamedKey& key : named_keys) {
            if (same_name(name, key.name)) return add(key.word, sim::KeyAction::entry, times);
        }
        fail(at, "no key is called {" + std::string(name) + "}");
    }

    void wait(std::size_t at, std::string_view seconds)
    {
        while (!seconds.empty() && seconds.front() == ' ') seconds.remove_prefix(1);
        while (!seconds.empty() && seconds.back() == ' ') seconds.remove_suffix(1);
        double s = -1;
        const auto [end, error] =
            std::from_chars(seconds.data(), seconds.data() + seconds.size(), s);
        const bool plain =
            !seconds.empty() && std::isdigit(static_cast<unsigned char>(seconds.front()));
        if (!plain || error != std::errc{} || end != seconds.data() + seconds.size() || s > 1e6)
            return fail(at, "{wait S} takes a number of seconds, such as 3 or 0.5");
        wait_ += sim::from_seconds(s);
    }

    static bool number(std::string_view digits, long& value, long least, long most)
    {
        if (digits.empty()) return false;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc{} && end == digits.data() + digits.size() && value >= least &&
               value <= most;
    }

    std::string_view text_;
    std::size_t i_ = 0;
    sim::picoseconds wait_ = 0;
    ParsedKeys result_;
};

}  // namespace

ParsedKeys parse_key_script(std::string_view script)
{
    return Parser(script).parse();
}

ParsedKeys parse_key_script_file(std::string_view contents)
{
    std::string joined;
    joined.reserve(contents.size());
    // Positions stay those of the file: line ends become nothing only after the check.
    std::vector<std::size_t> origin;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        if (contents[i] == '\n' || contents[i] == '\r') continue;
        joined += contents[i];
        origin.push_back(i);
    }
    ParsedKeys parsed = parse_key_script(joined);
    if (parsed.error && parsed.error->position - 1 < origin.size())
        parsed.error->position = origin[parsed.error->position - 1] + 1;
    return parsed;
}

}  // namespace host
