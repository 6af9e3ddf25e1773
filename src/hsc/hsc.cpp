#include "hsc/hsc.h"

#include "hsc/opl.h"
#include "pc/pc.h"

namespace {

// F-numbers of C to B in any block: A = 580 in block 4 is 440 Hz, every note within 2 cents.
constexpr std::uint16_t note_fnum[12] = {345, 365, 387, 410, 435, 460,
                                         488, 517, 547, 580, 615, 651};

constexpr std::uint8_t greatest_attenuation = opl_attenuation;
constexpr std::uint8_t start_speed = 2;
constexpr std::uint8_t rows_per_pattern = 64;
constexpr std::uint8_t channel_count = opl_channels;

struct hsc_channel {
    std::uint8_t instrument;
    std::uint8_t key_byte;  // the last key/block value: key-on bit, block, F-number bits 9-8
};

struct hsc_state {
    const std::uint8_t* song;
    bool card;
    bool playing;
    far_ptr earlier_vector;
    std::uint8_t position;
    std::uint8_t row;
    std::uint8_t speed;
    std::uint8_t ticks_left;  // until the next row
    volatile bool fade_asked;
    std::uint8_t fade_level;  // attenuation added to every output operator
    hsc_channel channels[channel_count];
};

hsc_state player;

void write_chip(std::uint8_t reg, std::uint8_t value)
{
    if (player.card) write_opl(reg, value);
}

const std::uint8_t* instrument_record(std::uint8_t instrument)
{
    return player.song + (instrument & 0x7F) * hsc_instrument_size;
}

std::uint8_t faded_level(std::uint8_t ksl_level, bool output)
{
    if (!output) return ksl_level;
    std::uint16_t level = (ksl_level & opl_attenuation) + player.fade_level;
    if (level > greatest_attenuation) level = greatest_attenuation;
    return static_cast<std::uint8_t>((ksl_level & opl_key_scale) | level);
}

// The carrier always reaches the output; the modulator does too in additive connection.
void write_levels(std::uint8_t channel)
{
    const std::uint8_t* record = instrument_record(player.channels[channel].instrument);
    const std::uint8_t modulator = opl_modulator_offset[channel];
    const bool additive = (record[8] & opl_additive) != 0;
    write_chip(opl_key_scale_level + modulator + opl_carrier_step, faded_level(record[2], true));
    write_chip(opl_key_scale_level + modulator, faded_level(record[3], additive));
}

void load_instrument(std::uint8_t channel, std::uint8_t instrument)
{
    player.channels[channel].instrument = instrument & 0x7F;
    const std::uint8_t* record = instrument_record(instrument);
    const std::uint8_t modulator = opl_modulator_offset[channel];
    const std::uint8_t carrier = modulator + opl_carrier_step;
    write_chip(opl_characteristic + carrier, record[0]);
    write_chip(opl_characteristic + modulator, record[1]);
    write_levels(channel);
    write_chip(opl_attack_decay + carrier, record[4]);
    write_chip(opl_attack_decay + modulator, record[5]);
    write_chip(opl_sustain_release + carrier, record[6]);
    write_chip(opl_sustain_release + modulator, record[7]);
    write_chip(opl_feedback_connection + channel, record[8]);
    write_chip(opl_wave_select + carrier, record[9]);
    write_chip(opl_wave_select + modulator, record[10]);
}

void key_off(std::uint8_t channel)
{
    hsc_channel& state = player.channels[channel];
    state.key_byte &= static_cast<std::uint8_t>(~opl_key_on);
    write_chip(opl_key_block + channel, state.key_byte);
}

void play_note(std::uint8_t channel, std::uint8_t note)
{
    const std::uint8_t block = static_cast<std::uint8_t>((note - 1) / 12);
    const std::uint8_t fine_tune = instrument_record(player.channels[channel].instrument)[11] >> 4;
    std::uint16_t fnum = note_fnum[(note - 1) % 12] + fine_tune;
    key_off(channel);  // a note struck again starts its envelope anew
    write_chip(opl_fnum_low + channel, static_cast<std::uint8_t>(fnum & 0xFF));
    player.channels[channel].key_byte = static_cast<std::uint8_t>(
        opl_key_on | (block << opl_block_shift) | ((fnum >> 8) & opl_fnum_high));
    write_chip(opl_key_block + channel, player.channels[channel].key_byte);
}

// The pattern at the current position, following jumps and the end mark; -1 for an order
// list of nothing but jumps.
int current_pattern()
{
    const std::uint8_t* order = player.song + hsc_order_offset;
    for (int hops = 0; hops <= hsc_order_length; ++hops) {
        const std::uint8_t entry = order[player.position];
        if (entry < 0x80) return entry;
        player.position = (entry == 0xFF) ? 0 : static_cast<std::uint8_t>(entry - 0x80);
        if (player.position >= hsc_order_length) player.position = 0;
    }
    return -1;
}

void play_row()
{
    const int pattern = current_pattern();
    if (pattern < 0) return;
    const std::uint8_t* cells =
        player.song + hsc_pattern_offset + pattern * hsc_pattern_size + player.row * 18;
    bool pattern_break = false;
    for (std::uint8_t channel = 0; channel < channel_count; ++channel) {
        const std::uint8_t note = cells[2 * channel];
        const std::uint8_t effect = cells[2 * channel + 1];
        if (note == 0x80) {
            load_instrument(channel, effect);
            continue;
        }
        if (note == 0x7F)
            key_off(channel);
        else if (note >= 0x01 && note <= 0x60)
            play_note(channel, note);
        if (effect == 0x01) pattern_break = true;
    }
    if (++player.row == rows_per_pattern || pattern_break) {
        player.row = 0;
        if (++player.position == hsc_order_length) player.position = 0;
    }
}

void step_fade()
{
    if (!player.fade_asked || player.fade_level == greatest_attenuation) return;
    ++player.fade_level;
    for (std::uint8_t channel = 0; channel < channel_count; ++channel) write_levels(channel);
}

void play_tick()
{
    step_fade();
    if (player.ticks_left == 0) {
        play_row();
        player.ticks_left = player.speed;
    }
    --player.ticks_left;
}

void silence_chip()
{
    for (std::uint8_t channel = 0; channel < channel_count; ++channel) {
        key_off(channel);
        const std::uint8_t operators[2] = {
            opl_modulator_offset[channel],
            static_cast<std::uint8_t>(opl_modulator_offset[channel] + opl_carrier_step)};
        for (std::uint8_t op : operators) {
            write_chip(opl_key_scale_level + op, greatest_attenuation);
            write_chip(opl_sustain_release + op, 0x0F);  // fastest release
        }
    }
}

}  // namespace

bool hsc_create()
{
    hsc_stop();
    player.song = nullptr;
    player.card = detect_opl();
    return player.card;
}

void hsc_set_song(const std::uint8_t* module)
{
    hsc_stop();
    player.song = module;
}

void hsc_start()
{
    if (player.playing || player.song == nullptr) return;
    player.position = 0;
    player.row = 0;
    player.speed = start_speed;
    player.ticks_left = 0;  // the first tick plays row 0
    player.fade_asked = false;
    player.fade_level = 0;
    write_chip(opl_test, opl_wave_select_enable);
    write_chip(opl_note_select, 0x00);
    write_chip(opl_rhythm, 0x00);  // melodic mode, no depth
    for (std::uint8_t channel = 0; channel < channel_count; ++channel) {
        player.channels[channel].key_byte = 0;
        write_chip(opl_key_block + channel, 0x00);
        load_instrument(channel, channel);
    }
    player.playing = true;
    player.earlier_vector = dos_get_vector(hsc_timer_interrupt);
    dos_set_vector(hsc_timer_interrupt, handler_vector(play_tick));
}

void hsc_fade()
{
    if (player.playing) player.fade_asked = true;
}

void hsc_stop()
{
    if (!player.playing) return;
    dos_set_vector(hsc_timer_interrupt, player.earlier_vector);
    player.playing = false;
    silence_chip();
}

bool hsc_playing()
{
    return player.playing;
}
