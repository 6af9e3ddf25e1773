// One program's executable: the command line, a simulated PC, a front end, the run.
#pragma once

#include <string_view>

namespace host {

struct Program {
    std::string_view name;     // the executable's name, for messages
    std::string_view command;  // what the DOS prompt showed when it was started
    void (*main)();
};

// The process's exit code.
int run_program(int argc, char** argv, const Program& program);

}  // namespace host
