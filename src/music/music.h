// The background tune: the song, and the five operations the run calls on the player.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t embedded_song_size = 2739;
extern const std::uint8_t embedded_song[embedded_song_size];

// What the run's operations depend on; the playback itself is the player's.
struct music_state {
    const std::uint8_t* song;
    bool playing;  // from music_start until music_fade, music_set_song or music_shutdown
    bool fading;   // from music_fade until music_set_song or music_shutdown
};
extern music_state music_player;

void music_init();
void music_set_song(const std::uint8_t* song);
void music_start();
void music_fade();
void music_shutdown();
