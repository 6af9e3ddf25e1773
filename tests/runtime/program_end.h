// Runs an action that may end the program; gives the exit code it ended with, or -1.
#pragma once

#include "sim/machine.h"

inline int exit_code_of(void (*action)())
{
    try {
        action();
    } catch (const sim::ProgramEnd& end) {
        return end.exit_code;
    }
    return -1;
}
