#include "snow/idledrift.h"

#include "common/counted_string.h"
#include "common/random.h"
#include "common/retrace.h"
#include "pc/pc.h"
#include "runtime/console.h"
#include "runtime/program.h"
#include "snow/flakes.h"
#include "snow/sweep.h"

namespace {

constexpr std::uint8_t mode_320x200x256 = 0x13;
constexpr std::uint8_t mode_80x25_text = 0x03;

constexpr counted_string exit_texts[] = {
    make_counted_string("Idledrift By Doza Rodevu [zuzad] =)"),
    make_counted_string(""),
    make_counted_string("Son: Look Daddy! Its snowing!"),
    make_counted_string("Father: I know son, but whats the point of that loader?"),
    make_counted_string("Son: To fill space Daddy!"),
    make_counted_string("Father: I knew that.. "),
    make_counted_string(""),
};

void run_frame()
{
    draw_flakes();
    wait_vertical_retrace();
    erase_flakes();
    move_flakes();
    sweep_background();
    advance_sweep();
}

}  // namespace

void idledrift_main()
{
    start_program();
    start_random(0);  // never seeded: every run shows the same snowfall
    video_set_mode(mode_320x200x256);
    set_doza_ramp();
    init_flakes();
    start_sweep();
    do {
        run_frame();
    } while (!key_pressed());
    video_set_mode(mode_80x25_text);
    for (const counted_string& text : exit_texts) write_line(text);
    end_program(0);
}
