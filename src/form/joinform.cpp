#include "form/joinform.h"

#include "common/random.h"
#include "display/glyphs.h"
#include "display/palette.h"
#include "display/planar_mode.h"
#include "form/answers.h"
#include "form/application_file.h"
#include "form/pages.h"
#include "music/music.h"
#include "pc/pc.h"
#include "runtime/console.h"
#include "runtime/program.h"

counted_string answers[answer_count];

namespace {

constexpr std::uint8_t text_mode = 0x03;
constexpr std::uint16_t essay_window_x = 321;

bool wants_redo()
{
    const counted_string& redo = answer(redo_answer);
    return redo.length > 0 && (redo.text[0] == 'Y' || redo.text[0] == 'y');
}

// Three pixels a frame; the last stop is 321, where the essay page is placed for the window.
void move_to_essay_page()
{
    for (std::uint16_t x = 0; x <= essay_window_x; ++x) {
        if (x % 3 == 0) {
            pan_to(x, 0);
        }
    }
}

}  // namespace

void joinform_main()
{
    start_program();
    music_init();
    music_set_song(embedded_song);
    music_start();
    fade_out();
    seed_random();
    set_planar_mode();
    set_line_offset(80);
    pan_to(0, 0);
    fetch_rom_font();
    capture_palette();
    do {
        draw_pages();
        read_form();
    } while (wants_redo());
    move_to_essay_page();
    read_essay();
    music_fade();
    fade_out();
    write_application_file();
    video_set_mode(text_mode);
    write_line("Zuzad Joinform v1.0 - Coded By Doza Rodevu [zuzad]");
    write_line_end();
    music_shutdown();
    end_program(0);
}
