// The module's entry points for the page: the run's options, then the run itself (web_run, which
// gives the page its turn while it runs). A module runs its program once: the page starts a new
// module for every run, so that each one begins on a fresh machine with the program's state as
// at load.
#include <emscripten/emscripten.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/audio_recording.h"
#include "host/cp437.h"
#include "host/key_script.h"
#include "sim/machine.h"
#include "web/page_front_end.h"
#include "web/program.h"

namespace {

constexpr const char* dos_folder = "/dos";
constexpr const char* samples_file = "/recordings/samples.wav";

struct RunOptions {
    sim::KeyScript keys;
    std::string key_error;
    bool fast = false;
    bool record_samples = false;
    std::vector<double> captures;
};

RunOptions options;

}  // namespace

extern "C" {

// A key script in the syntax of --keys; 0 when it is good, else the 1-based position of the
// fault (web_key_error says what it is).
EMSCRIPTEN_KEEPALIVE int web_set_keys(const char* script)
{
    host::ParsedKeys parsed = host::parse_key_script(script);
    if (parsed.error) {
        options.key_error = parsed.error->message;
        return static_cast<int>(parsed.error->position);
    }
    options.keys = std::move(parsed.keys);
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* web_key_error()
{
    return options.key_error.c_str();
}

EMSCRIPTEN_KEEPALIVE void web_add_capture(double second)
{
    options.captures.push_back(second);
}

EMSCRIPTEN_KEEPALIVE void web_set_fast(int on)
{
    options.fast = on != 0;
}

EMSCRIPTEN_KEEPALIVE void web_record_samples(int on)
{
    options.record_samples = on != 0;
}

// Code page 437's code for a Unicode character, or -1.
EMSCRIPTEN_KEEPALIVE int web_code_page_437(int character)
{
    if (character < 0x20 || character == 0x7F) return -1;
    const auto code = host::unicode_to_cp437(static_cast<char32_t>(character));
    return code ? *code : -1;
}

// Runs the program; returns its exit code. The application file it writes is in /dos, the
// card's samples (when asked for) in /recordings/samples.wav.
EMSCRIPTEN_KEEPALIVE int web_run()
{
    std::filesystem::create_directories(dos_folder);
    std::filesystem::create_directories(std::filesystem::path(samples_file).parent_path());
    sim::Machine machine({true, dos_folder, web::page_program.command});
    machine.keyboard().set_script(std::move(options.keys));
    host::AudioRecording recording(
        machine.adlib(), machine.clock(),
        options.record_samples ? std::optional<std::filesystem::path>(samples_file) : std::nullopt,
        std::nullopt);
    web::PageFrontEnd front_end(options.fast, options.captures);
    front_end.start(machine);
    const int code = machine.run(web::page_program.main, front_end);
    recording.finish();
    front_end.finish(machine);
    return code;
}
}
