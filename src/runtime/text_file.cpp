#include "runtime/text_file.h"

#include "pc/pc.h"

namespace {

constexpr std::uint8_t disk_full = 101;
constexpr std::uint8_t file_not_open = 103;
constexpr std::uint16_t first_critical_error = 19;
constexpr std::uint8_t first_critical_number = 150;

std::uint8_t error_number(std::uint16_t dos_error)
{
    if (dos_error >= first_critical_error) {
        return static_cast<std::uint8_t>(first_critical_number +
                                         (dos_error - first_critical_error));
    }
    return static_cast<std::uint8_t>(dos_error);
}

std::uint8_t flush(text_file& file)
{
    if (file.used == 0) {
        return 0;
    }
    const std::uint16_t count = file.used;
    file.used = 0;
    const dos_result result = dos_write(file.handle, file.buffer, count);
    if (result.error != 0) {
        return error_number(result.error);
    }
    return result.value < count ? disk_full : 0;
}

std::uint8_t put_byte(text_file& file, std::uint8_t byte)
{
    if (!file.open) {
        return file_not_open;
    }
    file.buffer[file.used++] = byte;
    return file.used == sizeof file.buffer ? flush(file) : 0;
}

}  // namespace

std::uint8_t create_text_file(text_file& file, const char* name)
{
    file.open = false;
    file.used = 0;
    const dos_result result = dos_create(name);
    if (result.error != 0) {
        return error_number(result.error);
    }
    file.handle = result.value;
    file.open = true;
    return 0;
}

std::uint8_t write_file_text(text_file& file, const counted_string& text)
{
    for (std::uint16_t i = 0; i < text.length; ++i) {
        if (const std::uint8_t error = put_byte(file, text.text[i]); error != 0) {
            return error;
        }
    }
    return file.open ? 0 : file_not_open;
}

std::uint8_t write_file_line_end(text_file& file)
{
    if (const std::uint8_t error = put_byte(file, 0x0D); error != 0) {
        return error;
    }
    return put_byte(file, 0x0A);
}

std::uint8_t close_text_file(text_file& file)
{
    if (!file.open) {
        return file_not_open;
    }
    const std::uint8_t flush_error = flush(file);
    file.open = false;
    const dos_result result = dos_close(file.handle);
    if (flush_error != 0) {
        return flush_error;
    }
    return result.error != 0 ? error_number(result.error) : 0;
}
