// SCRDUMP.COM FILE: writes the text screen's page 0 (B800h:0000, 4000 bytes), then the video mode,
// the number of columns and the cursor's row and column (one byte each) into FILE.
#include <cstdint>

#include "dos/program_main.h"
#include "dos/resident.h"
#include "pc/pc.h"

namespace {

std::uint8_t chunk[250];

void write_or_fail(std::uint16_t handle, std::uint16_t count)
{
    const dos_result written = dos_write(handle, chunk, count);
    if (written.error != 0 || written.value != count) dos_exit(1);
}

}  // namespace

extern "C" void program_main()
{
    const dos_result file = dos_create(dos_command_argument());
    if (file.error != 0) dos_exit(1);
    for (std::uint16_t start = 0; start < 4000; start += sizeof chunk) {
        for (std::uint16_t i = 0; i < sizeof chunk; ++i) chunk[i] = far_peek8(0xB800, start + i);
        write_or_fail(file.value, sizeof chunk);
    }
    const cursor_position cursor = video_get_cursor();
    chunk[0] = far_peek8(0x40, 0x49);
    chunk[1] = far_peek8(0x40, 0x4A);
    chunk[2] = cursor.row;
    chunk[3] = cursor.column;
    write_or_fail(file.value, 4);
    if (dos_close(file.value).error != 0) dos_exit(1);
    dos_exit(0);
}
