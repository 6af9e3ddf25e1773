// Ending the program: exit codes, the numbered runtime error report, exit procedures.
#pragma once

#include <cstdint>

#include "pc/pc.h"

using exit_procedure = void (*)();

// The first thing a program does: what the runtime owns starts as in a freshly loaded program
// (no exit procedures, no Ctrl-Break noted), whatever an earlier run in this process left, and
// the console is made ready (init_console).
void start_program();

// Runs at every end of the program (normal, runtime error, Ctrl-Break), last added first.
// Up to four.
void add_exit_procedure(exit_procedure procedure);

// Ends the program with code after the exit procedures have run.
[[noreturn]] void end_program(std::uint8_t code);

// "Runtime error N at SSSS:OOOO." on DOS standard output, then end_program(N). The address
// names the failing check; every check passes its own constant.
[[noreturn]] void report_runtime_error(std::uint8_t number, far_ptr address);
