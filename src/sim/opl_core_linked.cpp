/*
 * Wraps the Nuked OPL3 emulator in a constant table of plain functions; create hands out the chip
 * as an opaque pointer, which the other calls cast back and destroy frees.
 */
#include <new>

#include "sim/opl_core.h"

extern "C" {
#include <adplug/nukedopl.h>
}

namespace sim {

// Named (not anonymous) so that the browser build's pattern for calls that never pause covers it.
struct OplCoreLinked {
    static void* create(std::uint32_t sample_rate)
    {
        // With nothrow, exhausted memory gives a null return instead of an exception, and the
        // reset is skipped.
        auto* chip = new (std::nothrow) opl3_chip{};
        if (chip) OPL3_Reset(chip, sample_rate);
        return chip;
    }
    static void destroy(void* core) { delete static_cast<opl3_chip*>(core); }
    static void write(void* core, std::uint16_t reg, std::uint8_t value)
    {
        OPL3_WriteReg(static_cast<opl3_chip*>(core), reg, value);
    }
    static void generate(void* core, std::int16_t* mono, std::size_t count)
    {
        auto* chip = static_cast<opl3_chip*>(core);
        for (std::size_t i = 0; i < count; ++i) {
            // The emulator yields a left and right pair per step; only the left is kept.
            Bit16s stereo[2];
            OPL3_Generate(chip, stereo);
            mono[i] = stereo[0];
        }
    }
};

namespace {
constexpr OplCoreCalls linked_calls{OplCoreLinked::create, OplCoreLinked::destroy,
                                    OplCoreLinked::write, OplCoreLinked::generate};

}  // namespace

const OplCoreCalls& linked_opl_core()
{
    return linked_calls;
}

}  // namespace sim
