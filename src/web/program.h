// The program that a page module runs (one module per program).
#pragma once

namespace web {

struct Program {
    const char* command;  // what the DOS prompt showed when it was started
    void (*main)();
};

extern const Program page_program;

}  // namespace web
