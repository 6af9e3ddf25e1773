#include "runtime/program.h"

#include "runtime/console.h"

namespace {

constexpr int most_exit_procedures = 4;
exit_procedure exit_procedures[most_exit_procedures];
int exit_procedure_count;

struct report_buffer {
    char text[48];
    std::uint16_t length;
};

void append(report_buffer& report, char character)
{
    report.text[report.length++] = character;
}

void append(report_buffer& report, const char* text)
{
    while (*text != 0) {
        append(report, *text++);
    }
}

void append_decimal(report_buffer& report, std::uint8_t number)
{
    char digits[3];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number = static_cast<std::uint8_t>(number / 10);
    } while (number != 0);
    while (count > 0) {
        append(report, digits[--count]);
    }
}

void append_hex4(report_buffer& report, std::uint16_t value)
{
    constexpr char hex_digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        append(report, hex_digits[(value >> shift) & 0x0F]);
    }
}

}  // namespace

void start_program()
{
    exit_procedure_count = 0;
    init_console();
}

void add_exit_procedure(exit_procedure procedure)
{
    if (exit_procedure_count < most_exit_procedures) {
        exit_procedures[exit_procedure_count++] = procedure;
    }
}

void end_program(std::uint8_t code)
{
    // Taken off the list before it runs, so one that ends the program again does not loop.
    while (exit_procedure_count > 0) {
        const exit_procedure procedure = exit_procedures[--exit_procedure_count];
        procedure();
    }
    release_console();
    dos_exit(code);
}

void report_runtime_error(std::uint8_t number, far_ptr address)
{
    report_buffer report{};
    append(report, "Runtime error ");
    append_decimal(report, number);
    append(report, " at ");
    append_hex4(report, address.segment);
    append(report, ':');
    append_hex4(report, address.offset);
    append(report, ".\r\n");
    dos_write(dos_stdout, report.text, report.length);
    end_program(number);
}
