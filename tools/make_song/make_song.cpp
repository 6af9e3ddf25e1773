// Turns the tune's score (a text file) into the HSC-Tracker module that joinform embeds.
//
//   make_song SCORE OUT.hsc          writes the module
//   make_song --check SCORE IN.hsc   exit 0 when IN.hsc is what SCORE makes, 1 when not
//
// The score's lines (a word that begins with '#' starts a comment):
//   tail XX YY                        the last two bytes of instrument record 127
//   order P ...                       the patterns of positions 0, 1, ... (hex); the rest of the
//                                     list holds the end mark FFh, its last byte 00h
//   instrument N NAME                 instrument record N (0-127), then three lines:
//     carrier   mult=M level=L attack=A decay=D sustain=S release=R wave=W ksl=K [flags]
//     modulator (the same)            flags: tremolo vibrato sustained ksr
//     voice     feedback=F connection=fm|add finetune=T
//   pattern N                         then 64 rows: the row number (decimal) and 9 cells,
//                                     one a channel: C-4, C#4 (note, octave 0-7), ... (none),
//                                     off (key off), i05 (load instrument 5); any cell may end
//                                     in :EE, an effect byte (hex)
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int record_size = 12;
constexpr int order_offset = 128 * record_size;
constexpr int order_length = 51;
constexpr int pattern_offset = order_offset + order_length;
constexpr int rows = 64;
constexpr int channels = 9;
constexpr int pattern_size = rows * channels * 2;

struct ScoreError : std::runtime_error {
    ScoreError(int line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what)
    {
    }
};

// A word that begins with '#' starts a comment ('#' inside a word is a sharp: G#4).
std::vector<std::string> words_of(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word && word[0] != '#';) words.push_back(word);
    return words;
}

int parse_number(const std::string& text, int base, int low, int high, int line)
{
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used, base);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < low || value > high)
        throw ScoreError(line, "'" + text + "' is not a number from " + std::to_string(low) +
                                   " to " + std::to_string(high));
    return value;
}

// key=value settings and bare flags of one line.
struct Settings {
    std::map<std::string, std::string> values;
    int line;

    Settings(const std::vector<std::string>& words, std::size_t first, int line_number)
        : line(line_number)
    {
        for (std::size_t i = first; i < words.size(); ++i) {
            const auto eq = words[i].find('=');
            if (eq == std::string::npos)
                values[words[i]] = "1";
            else
                values[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
    }
    int number(const std::string& key, int high, bool required = true)
    {
        const auto it = values.find(key);
        if (it == values.end()) {
            if (required) throw ScoreError(line, "missing " + key + "=");
            return 0;
        }
        const int value = parse_number(it->second, 10, 0, high, line);
        values.erase(it);
        return value;
    }
    bool flag(const std::string& key) { return values.erase(key) != 0; }
    std::string text(const std::string& key)
    {
        const auto it = values.find(key);
        if (it == values.end()) throw ScoreError(line, "missing " + key + "=");
        std::string value = it->second;
        values.erase(it);
        return value;
    }
    void check_all_used() const
    {
        if (!values.empty())
            throw ScoreError(line, "unknown setting '" + values.begin()->first + "'");
    }
};

struct Operator {
    std::uint8_t character, level, attack_decay, sustain_release, wave;
};

Operator parse_operator(const std::vector<std::string>& words, int line)
{
    Settings s(words, 1, line);
    Operator op{};
    const int mult = s.number("mult", 15);
    const int flags = (s.flag("tremolo") ? 0x80 : 0) | (s.flag("vibrato") ? 0x40 : 0) |
                      (s.flag("sustained") ? 0x20 : 0) | (s.flag("ksr") ? 0x10 : 0);
    op.character = static_cast<std::uint8_t>(flags | mult);
    op.level = static_cast<std::uint8_t>(s.number("ksl", 3, false) << 6 | s.number("level", 63));
    op.attack_decay =
        static_cast<std::uint8_t>(s.number("attack", 15) << 4 | s.number("decay", 15));
    op.sustain_release =
        static_cast<std::uint8_t>(s.number("sustain", 15) << 4 | s.number("release", 15));
    op.wave = static_cast<std::uint8_t>(s.number("wave", 3));
    s.check_all_used();
    return op;
}

int parse_note(const std::string& cell, int line)
{
    static const std::map<std::string, int> semitones = {
        {"C-", 0}, {"C#", 1}, {"D-", 2}, {"D#", 3}, {"E-", 4},  {"F-", 5},
        {"F#", 6}, {"G-", 7}, {"G#", 8}, {"A-", 9}, {"A#", 10}, {"B-", 11}};
    if (cell == "...") return 0x00;
    if (cell == "off") return 0x7F;
    const auto it = semitones.find(cell.substr(0, 2));
    if (cell.size() != 3 || it == semitones.end())
        throw ScoreError(line, "'" + cell + "' is no note (C-4, C#4, ..., off, i05)");
    return 12 * parse_number(cell.substr(2), 10, 0, 7, line) + it->second + 1;
}

class Song {
public:
    Song() : bytes_(pattern_offset, 0)
    {
        for (int i = 0; i < order_length; ++i) bytes_[order_offset + i] = 0xFF;
        bytes_[order_offset + order_length - 1] = 0x00;
    }

    void read(std::istream& in)
    {
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            const auto words = words_of(text);
            if (words.empty()) continue;
            if (row_ >= 0)
                read_row(words, line);
            else if (instrument_line_ > 0)
                read_instrument_line(words, line);
            else
                read_command(words, line);
        }
        if (row_ >= 0 || instrument_line_ > 0) throw ScoreError(line, "the score ends too early");
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void read_command(const std::vector<std::string>& words, int line)
    {
        const std::string& command = words[0];
        if (command == "tail" && words.size() == 3) {
            for (int i = 0; i < 2; ++i)
                bytes_[127 * record_size + 10 + i] =
                    static_cast<std::uint8_t>(parse_number(words[1 + i], 16, 0, 255, line));
        } else if (command == "order" && words.size() >= 2 && words.size() <= order_length) {
            for (std::size_t i = 1; i < words.size(); ++i)
                bytes_[order_offset + i - 1] =
                    static_cast<std::uint8_t>(parse_number(words[i], 16, 0, 255, line));
        } else if (command == "instrument" && words.size() == 3) {
            instrument_ = parse_number(words[1], 10, 0, 127, line);
            instrument_line_ = 1;
        } else if (command == "pattern" && words.size() == 2) {
            pattern_ = parse_number(words[1], 10, 0, 127, line);
            const std::size_t size = pattern_offset + (pattern_ + 1) * pattern_size;
            if (bytes_.size() < size) bytes_.resize(size, 0);
            row_ = 0;
        } else {
            throw ScoreError(line, "cannot read '" + command + "' here");
        }
    }

    void read_instrument_line(const std::vector<std::string>& words, int line)
    {
        std::uint8_t* record = &bytes_[instrument_ * record_size];
        const char* expected[] = {"", "carrier", "modulator", "voice"};
        const bool is_voice = instrument_line_ == 3;
        if (words[0] != expected[instrument_line_])
            throw ScoreError(line,
                             std::string("expected the ") + expected[instrument_line_] + " line");
        if (!is_voice) {
            const Operator op = parse_operator(words, line);
            const int side = instrument_line_ == 1 ? 0 : 1;  // carrier bytes come first
            record[0 + side] = op.character;
            record[2 + side] = op.level;
            record[4 + side] = op.attack_decay;
            record[6 + side] = op.sustain_release;
            record[9 + side] = op.wave;
            ++instrument_line_;
            return;
        }
        Settings s(words, 1, line);
        const std::string connection = s.text("connection");
        if (connection != "fm" && connection != "add")
            throw ScoreError(line, "connection is fm or add");
        record[8] = static_cast<std::uint8_t>(s.number("feedback", 7) << 1 | (connection == "add"));
        record[11] = static_cast<std::uint8_t>(s.number("finetune", 15) << 4);
        s.check_all_used();
        instrument_line_ = 0;
    }

    void read_row(const std::vector<std::string>& words, int line)
    {
        if (words.size() != 1 + channels)
            throw ScoreError(line,
                             "a row is its number and " + std::to_string(channels) + " cells");
        if (parse_number(words[0], 10, 0, rows - 1, line) != row_)
            throw ScoreError(line, "expected row " + std::to_string(row_));
        std::uint8_t* cells = &bytes_[pattern_offset + pattern_ * pattern_size + row_ * 18];
        for (int channel = 0; channel < channels; ++channel) {
            std::string cell = words[1 + channel];
            int effect = 0;
            if (const auto colon = cell.find(':'); colon != std::string::npos) {
                effect = parse_number(cell.substr(colon + 1), 16, 0, 255, line);
                cell.resize(colon);
            }
            int note = 0;
            if (cell.size() == 3 && cell[0] == 'i') {
                note = 0x80;
                effect = parse_number(cell.substr(1), 10, 0, 127, line);
            } else {
                note = parse_note(cell, line);
            }
            cells[2 * channel] = static_cast<std::uint8_t>(note);
            cells[2 * channel + 1] = static_cast<std::uint8_t>(effect);
        }
        if (++row_ == rows) row_ = -1;
    }

    std::vector<std::uint8_t> bytes_;
    int instrument_ = 0;
    int instrument_line_ = 0;  // 1 carrier, 2 modulator, 3 voice; 0 outside an instrument
    int pattern_ = 0;
    int row_ = -1;  // the next row of the pattern being read; -1 outside one
};

std::vector<std::uint8_t> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool check = !args.empty() && args[0] == "--check";
    if (args.size() != (check ? 3u : 2u)) {
        std::cerr << "usage: make_song [--check] SCORE FILE.hsc\n";
        return 2;
    }
    const std::string& score_path = args[check ? 1 : 0];
    const std::string& song_path = args[check ? 2 : 1];
    try {
        std::ifstream score(score_path);
        if (!score) throw std::runtime_error("cannot read " + score_path);
        Song song;
        try {
            song.read(score);
        } catch (const ScoreError& e) {
            throw std::runtime_error(score_path + ": " + e.what());
        }
        if (check) {
            if (read_file(song_path) == song.bytes()) return 0;
            std::cerr << song_path << " is not what " << score_path << " makes: run make_song\n";
            return 1;
        }
        std::ofstream out(song_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(song.bytes().data()),
                  static_cast<std::streamsize>(song.bytes().size()));
        if (!out) throw std::runtime_error("cannot write " + song_path);
    } catch (const std::exception& e) {
        std::cerr << "make_song: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
