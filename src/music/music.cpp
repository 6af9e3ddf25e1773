#include "music/music.h"

#include "hsc/hsc.h"
#include "pc/pc.h"
#include "runtime/program.h"

music_state music_player;

namespace {

// Every end of the program, an error stop or a break included, leaves the chip silent and
// interrupt 1Ch as it found it.
void stop_music_at_exit()
{
    hsc_stop();
}

}  // namespace

void music_init()
{
    music_player.song = nullptr;
    music_player.playing = false;
    music_player.fading = false;
    hsc_create();
    add_exit_procedure(stop_music_at_exit);
    bios_wait(30000);
}

void music_set_song(const std::uint8_t* song)
{
    if (music_player.playing || music_player.fading) {
        hsc_stop();
        music_player.playing = false;
        music_player.fading = false;
    }
    music_player.song = song;
    hsc_set_song(song);
}

void music_start()
{
    if (music_player.playing || music_player.song == nullptr) return;
    if (music_player.fading) {  // a new playback starts at full volume
        hsc_stop();
        music_player.fading = false;
    }
    hsc_start();
    music_player.playing = true;
}

void music_fade()
{
    if (!music_player.playing) return;
    hsc_fade();
    music_player.fading = true;
    music_player.playing = false;
}

void music_shutdown()
{
    if (music_player.playing || music_player.fading) hsc_stop();
    music_player.playing = false;
    music_player.fading = false;
}
