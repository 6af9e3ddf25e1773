#include "host/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <vector>

#include "host/cp437.h"
#include "host/decimal_number.h"
#include "host/nearest_name.h"
#include "host/time_range.h"
#include "host/us_keyboard.h"
#include "host/utf8.h"

namespace host {

namespace {

constexpr long most_repeats = 100000;
constexpr double most_wait_seconds = 1e6;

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

// Every name a brace may hold, for the nearest one to a typo.
std::vector<std::string_view> brace_names()
{
    std::vector<std::string_view> names = {"Ctrl-Break", "Pause", "wait"};
    for (const NamedKey& key : named_keys) names.push_back(key.name);
    return names;
}

class Parser {
public:
    Parser(std::string_view text, ParsedKeys& result) : text_(text), result_(result) {}

    // Returns the byte offset of the fault, if any.
    std::optional<std::size_t> parse()
    {
        if (text_.size() > most_script_bytes) {
            fail(0, "a key script may hold at most " + std::to_string(most_script_bytes >> 20) +
                        " MiB");
        }
        while (i_ < text_.size() && !fault_) step();
        return fault_;
    }

private:
    void fail(std::size_t at, std::string message)
    {
        if (fault_) return;
        fault_ = at;
        result_.error = KeyScriptError{at + 1, 1, 1, std::move(message)};
    }

    void add(std::size_t at, std::uint16_t word, sim::KeyAction action = sim::KeyAction::entry,
             long times = 1)
    {
        if (result_.keys.size() + static_cast<std::size_t>(times) > most_script_keys) {
            return fail(
                at, "the key scripts hold more than " + std::to_string(most_script_keys) + " keys");
        }
        for (long k = 0; k < times; ++k) {
            result_.keys.push_back({word, action, result_.pending_wait});
            result_.pending_wait = 0;
        }
    }

    void step()
    {
        const char c = text_[i_];
        if (c == '{' && i_ + 1 < text_.size() && text_[i_ + 1] == '{') {
            add(i_, key_for_code('{'));
            i_ += 2;
        } else if (c == '}') {
            if (i_ + 1 < text_.size() && text_[i_ + 1] == '}') {
                add(i_, key_for_code('}'));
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
            add(i_, key_for_code(byte));
            ++i_;
            return;
        }
        if (byte < 0x80) return fail(i_, "a control character (name the key, as {Enter})");
        const auto c = decode_utf8_at(text_, i_);
        if (!c) return fail(i_, "invalid UTF-8");
        const auto code = unicode_to_cp437(c->code);
        if (!code) return fail(i_, "a character that code page 437 does not have");
        add(i_, *code);  // Alt and the keypad: scan code 0
        i_ += c->length;
    }

    void braced()
    {
        const std::size_t close = text_.find('}', i_);
        if (close == std::string_view::npos) return fail(i_, "'{' without its '}'");
        const std::string_view body = text_.substr(i_ + 1, close - i_ - 1);
        const std::size_t at = i_;
        i_ = close + 1;
        if (same_name(body.substr(0, 4), "wait") && (body.size() == 4 || body[4] == ' '))
            return wait(at, body.substr(4));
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
            return add(at, key_for_code(static_cast<std::uint8_t>(code)), sim::KeyAction::entry,
                       times);
        }
        if (same_name(name, "Ctrl-Break")) return add(at, 0, sim::KeyAction::ctrl_break, times);
        if (same_name(name, "Pause")) return add(at, 0, sim::KeyAction::pause, times);
        for (const NamedKey& key : named_keys) {
            if (same_name(name, key.name)) return add(at, key.word, sim::KeyAction::entry, times);
        }
        std::string message = "no key is called {" + std::string(name) + "}";
        if (const auto near = nearest_name(name, brace_names()))
            message += ": did you mean {" + std::string(*near) + "}?";
        fail(at, message);
    }

    void wait(std::size_t at, std::string_view seconds)
    {
        while (!seconds.empty() && seconds.front() == ' ') seconds.remove_prefix(1);
        while (!seconds.empty() && seconds.back() == ' ') seconds.remove_suffix(1);
        if (seconds.empty()) return fail(at, "{wait} needs a number of seconds, as {wait 3}");
        const std::optional<double> s = parse_decimal(seconds);
        const bool plain = std::isdigit(static_cast<unsigned char>(seconds.front()));
        if (!plain || !s) return fail(at, "{wait S} takes a number of seconds, such as 3 or 0.5");
        if (*s > most_wait_seconds)  // too large for a double included
            return fail(at, "{wait S} is at most " +
                                std::to_string(static_cast<long>(most_wait_seconds)) + " seconds");
        const sim::picoseconds wait = sim::from_seconds(*s);
        if (wait > last_simulated_time - result_.total_wait)
            return fail(at, "the waits add up to more than the simulated clock's range (at most " +
                                std::to_string(last_simulated_whole_second) + " s)");
        result_.total_wait += wait;
        result_.pending_wait += wait;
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
    ParsedKeys& result_;
    std::optional<std::size_t> fault_;
};

// Line and column (in characters) of the byte at offset.
void locate(std::string_view text, std::size_t offset, KeyScriptError& error)
{
    error.position = offset + 1;
    error.line = 1;
    error.column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++error.line;
            error.column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && text[i] != '\r') {
            ++error.column;
        }
    }
}

}  // namespace

void append_key_script(ParsedKeys& keys, std::string_view script, bool is_file)
{
    if (keys.error) return;
    if (!is_file) {
        if (const auto fault = Parser(script, keys).parse()) locate(script, *fault, *keys.error);
        return;
    }
    std::string joined;
    joined.reserve(std::min(script.size(), most_script_bytes + 1));
    // Faults are told at their place in the file: line ends become nothing only for the parse.
    std::vector<std::size_t> origin;
    for (std::size_t i = 0; i < script.size() && joined.size() <= most_script_bytes; ++i) {
        if (script[i] == '\n' || script[i] == '\r') continue;
        joined += script[i];
        origin.push_back(i);
    }
    const auto fault = Parser(joined, keys).parse();
    if (fault) locate(script, *fault < origin.size() ? origin[*fault] : script.size(), *keys.error);
}

ParsedKeys parse_key_script(std::string_view script)
{
    ParsedKeys keys;
    append_key_script(keys, script, false);
    return keys;
}

ParsedKeys parse_key_script_file(std::string_view contents)
{
    ParsedKeys keys;
    append_key_script(keys, contents, true);
    return keys;
}

}  // namespace host
