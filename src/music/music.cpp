// Placeholder until the player exists: the run's music steps do nothing yet.
#include "music/music.h"

const std::uint8_t embedded_song[embedded_song_size] = {};

void music_init() {}
void music_set_song(const std::uint8_t*) {}
void music_start() {}
void music_fade() {}
void music_shutdown() {}
