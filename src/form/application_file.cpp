#include "form/application_file.h"

#include "form/answers.h"
#include "pc/pc.h"
#include "runtime/program.h"
#include "runtime/text_file.h"

namespace {

constexpr char file_name[] = "zuzad!.app";
constexpr counted_string application_title = make_counted_string("Zuzad - Application ! ");
constexpr counted_string essay_title = make_counted_string("Zuzad - Essay !");
constexpr counted_string empty_line = make_counted_string("");

// The code address that the error report names for each check.
constexpr far_ptr create_check{0x0000, 0x0A4E};
constexpr far_ptr title_check{0x0000, 0x0A7B};
constexpr far_ptr answer_check{0x0000, 0x0ABF};
constexpr far_ptr empty_line_check{0x0000, 0x0AE4};
constexpr far_ptr essay_title_check{0x0000, 0x0B11};
constexpr far_ptr essay_line_check{0x0000, 0x0B55};
constexpr far_ptr close_check{0x0000, 0x0B7A};

text_file application;

void check(std::uint8_t error, far_ptr address)
{
    if (error != 0) {
        report_runtime_error(error, address);
    }
}

void write_checked_line(const counted_string& text, far_ptr address)
{
    std::uint8_t error = write_file_text(application, text);
    if (error == 0) {
        error = write_file_line_end(application);
    }
    check(error, address);
}

}  // namespace

void write_application_file()
{
    check(create_text_file(application, file_name), create_check);
    write_checked_line(application_title, title_check);
    for (int n = 1; n <= 6; ++n) {
        write_checked_line(answer(n), answer_check);
    }
    write_checked_line(empty_line, empty_line_check);
    write_checked_line(essay_title, essay_title_check);
    for (int n = 8; n <= 15; ++n) {
        write_checked_line(answer(n), essay_line_check);
    }
    check(close_text_file(application), close_check);
}
