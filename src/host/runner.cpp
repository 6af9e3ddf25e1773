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
#include "host/key_script.h"
#include "host/run_watch.h"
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
        sim::Machine machine(
            {options_.sound_card, options_.directory, std::string(program_.command)});
        machine.keyboard().set_script(std::move(keys));
        AudioRecording recording(machine.adlib(), machine.clock(), options_.wav, options_.vgm);
        if (!recording.error().empty()) return fail(recording.error());
        RunWatch watch(std::string(program_.name), options_);
        const int code = run_front_end(machine, watch);
        recording.finish();
        std::vector<std::string> errors = watch.finish(machine);
        if (options_.text_dump && !write_text_dump(machine))
            errors.push_back("cannot write " + *options_.text_dump);
        for (const std::string& message : errors) say(message);
        return errors.empty() || code != 0 ? code : output_failed_exit_code;
    }

private:
    int run_front_end(sim::Machine& machine, RunWatch& watch) const
    {
        if (!options_.headless) {
            return run_in_window_module(
                machine, program_.main,
                {std::string(program_.name), options_.scale, options_.fullscreen}, watch);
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

    bool load_keys(sim::KeyScript& keys) const
    {
        ParsedKeys parsed;
        std::string where = "--keys";
        if (options_.keys_file) {
            std::ifstream file(*options_.keys_file, std::ios::binary);
            if (!file) {
                fail("cannot read the key script " + options_.keys_file->string());
                return false;
            }
            const std::string contents((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
            parsed = parse_key_script_file(contents);
            where = options_.keys_file->string();
        }
        if (options_.keys && !parsed.error) {
            ParsedKeys typed = parse_key_script(*options_.keys);
            if (typed.error) {
                where = "--keys";
                parsed.error = typed.error;
            }
            parsed.keys.insert(parsed.keys.end(), typed.keys.begin(), typed.keys.end());
        }
        if (parsed.error) {
            fail("key script " + where + ": position " + std::to_string(parsed.error->position) +
                 ": " + parsed.error->message);
            return false;
        }
        keys = std::move(parsed.keys);
        return true;
    }

    bool write_text_dump(sim::Machine& machine) const
    {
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
    ParsedCommandLine parsed = parse_command_line(arguments);
    const std::string name(program.name);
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
