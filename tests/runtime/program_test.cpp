#include "runtime/program.h"

#include <gtest/gtest.h>

#include <string>

#include "program_end.h"
#include "sim/dos.h"
#include "sim/machine.h"

namespace {

std::string order;

TEST(ProgramEnd, RunsExitProceduresLastAddedFirstOnce)
{
    sim::Machine m;
    order.clear();
    add_exit_procedure([] { order += 'a'; });
    add_exit_procedure([] { order += 'b'; });
    add_exit_procedure([] { order += 'c'; });
    add_exit_procedure([] { order += 'd'; });
    add_exit_procedure([] { order += 'e'; });  // a fifth is not kept
    EXPECT_EQ(exit_code_of([] { end_program(7); }), 7);
    EXPECT_EQ(order, "dcba");
    EXPECT_EQ(exit_code_of([] { end_program(3); }), 3);
    EXPECT_EQ(order, "dcba");
}

TEST(ProgramEnd, StartForgetsTheExitProceduresOfAnEarlierRun)
{
    sim::Machine m;
    order.clear();
    add_exit_procedure([] { order += 'x'; });  // a run that never reached its end
    start_program();
    add_exit_procedure([] { order += 'a'; });
    EXPECT_EQ(exit_code_of([] { end_program(0); }), 0);
    EXPECT_EQ(order, "a");
}

TEST(ProgramEnd, AnExitProcedureThatEndsTheProgramAgainDoesNotRunTwice)
{
    sim::Machine m;
    order.clear();
    add_exit_procedure([] { order += 'a'; });
    add_exit_procedure([] {
        order += 'b';
        end_program(9);
    });
    EXPECT_EQ(exit_code_of([] { end_program(7); }), 9);
    EXPECT_EQ(order, "ba");
}

TEST(ProgramEnd, RuntimeErrorReportsNumberAndAddressOnStandardOutput)
{
    struct report_case {
        std::uint8_t number;
        far_ptr address;
        const char* text;
    };
    const report_case cases[] = {
        {5, {0x0000, 0x0A4E}, "Runtime error 5 at 0000:0A4E.\r\n"},
        {101, {0xBEEF, 0x00AF}, "Runtime error 101 at BEEF:00AF.\r\n"},
        {152, {0x1234, 0xFFFF}, "Runtime error 152 at 1234:FFFF.\r\n"},
    };
    for (const report_case& c : cases) {
        sim::Machine m;
        order.clear();
        add_exit_procedure([] { order += 'x'; });
        m.dos().capture_standard_output(true);
        int code = -1;
        try {
            report_runtime_error(c.number, c.address);
        } catch (const sim::ProgramEnd& end) {
            code = end.exit_code;
        }
        EXPECT_EQ(m.dos().captured_output(), c.text);
        EXPECT_EQ(code, c.number);
        EXPECT_EQ(order, "x");
    }
}

}  // namespace
