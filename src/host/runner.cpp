#include "host/runner.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/audio_recording.h"
#include "host/command_line.h"
#include "host/headless.h"
#include "host/key_file.h"
#include "host/key_script.h"
#include "host/output_paths.h"
#include "host/run_watch.h"
#include "host/settings.h"
#include "host/text_dump.h"
#include "host/window_module.h"
#include "sim/keyboard.h"
#include "sim/machine.h"

namespace host {

namespace {

constexpr int usage_exit_code = 2;
constexpr int output_failed_exit_code = 1;

class Runner {
public:
    Runner(const Program& program, Options options)
        : program_(program), options_(std::move(options))
    {
    }

    int run()
    {
        sim::KeyScript keys;
        if (!load_keys(keys)) return usage_exit_code;
        std::error_code error;
        if (!std::filesystem::is_directory(options_.directory, error)) {
            return fail("--dir " + options_.directory.string() + " is no folder");
        }
        if (std::string unwritable = check_output_paths(options_); !unwritable.empty())
            return fail(unwritable);
        std::vector<std::string> errors;
        if (options_.write_settings) save_settings(errors);
        sim::Machine machine(
            {options_.sound_card, options_.directory, std::string(program_.command)});
        machine.keyboard().set_script(std::move(keys));
        AudioRecording recording(machine.adlib(), machine.clock(), options_.wav, options_.vgm);
        if (!recording.error().empty()) return fail(recording.error());
        RunWatch watch(std::string(program_.name), options_);
        const int code = run_front_end(machine, watch);
        for (std::string& message : recording.finish()) errors.push_back(std::move(message));
        for (std::string& message : watch.finish(machine)) errors.push_back(std::move(message));
        if (options_.text_dump && !write_text_dump(machine))
            errors.push_back("cannot write " + options_.text_dump->string());
        for (const std::string& message : errors) say(message);
        return errors.empty() || code != 0 ? code : output_failed_exit_code;
    }

private:
    int run_front_end(sim::Machine& machine, RunWatch& watch) const
    {
        if (!options_.headless) {
            const WindowOptions window{
                std::string(program_.name), options_.scale,  options_.fullscreen,
                options_.scaling,           options_.aspect, options_.volume};
            return run_in_window_module(machine, program_.main, window, watch);
        }
        HeadlessFrontEnd front_end(watch);
        front_end.start(machine);
        return machine.run(program_.main, front_end);
    }

    int fail(const std::string& message) const
    {
        say(message);
        return usage_exit_code;
    }

    void say(const std::string& message) const
    {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program_.name.size()),
                     program_.name.data(), message.c_str());
    }

    // The scripts in command-line order, as one.
    bool load_keys(sim::KeyScript& keys) const
    {
        ParsedKeys parsed;
        for (const KeySource& source : options_.key_sources) {
            std::string contents;
            if (source.from_file) {
                if (std::string why = read_key_file(source.text, contents); !why.empty()) {
                    fail("cannot read the key script " + source.text + ": " + why);
                    return false;
                }
            }
            append_key_script(parsed, source.from_file ? contents : source.text, source.from_file);
            if (parsed.error) {
                const KeyScriptError& e = *parsed.error;
                fail(source.from_file
                         ? "key script " + source.text + ": line " + std::to_string(e.line) +
                               ", column " + std::to_string(e.column) + ": " + e.message
                         : "key script --keys: position " + std::to_string(e.column) + ": " +
                               e.message);
                return false;
            }
        }
        keys = std::move(parsed.keys);
        return true;
    }

    void save_settings(std::vector<std::string>& errors) const
    {
        const std::filesystem::path file = settings_path();
        if (std::string error = write_settings(file, options_); !error.empty()) {
            errors.push_back(std::move(error));
        } else {
            say("wrote the settings to " + file.string());
        }
    }

    bool write_text_dump(sim::Machine& machine) const
    {
        if (!shows_text(machine.vga()))
            say("--text-dump: the screen is in a graphics mode: the dump holds no text");
        const std::string text = dump_text_screen(machine.vga());
        if (*options_.text_dump == "-") {
            std::fwrite(text.data(), 1, text.size(), stdout);
            return std::fflush(stdout) == 0;
        }
        std::ofstream file(*options_.text_dump, std::ios::binary | std::ios::trunc);
        file << text;
        return static_cast<bool>(file.flush());
    }

    const Program& program_;
    Options options_;
};

}  // namespace

int run_program(int argc, char** argv, const Program& program)
{
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const std::string name(program.name);
    // The settings file first: the command line overrides it.
    Options settings;
    for (const std::string& warning : read_settings(settings_path(), settings))
        std::fprintf(stderr, "%s: %s\n", name.c_str(), warning.c_str());
    ParsedCommandLine parsed = parse_command_line(arguments, std::move(settings));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), parsed.error.c_str());
        return usage_exit_code;
    }
    if (parsed.options.help) {
        std::fputs(usage(name).c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("%s 1.0, on a simulated PC\n", name.c_str());
        return 0;
    }
    return Runner(program, std::move(parsed.options)).run();
}

}  // namespace host
