// Buffered text-file output with DOS's semantics: bytes reach the disk when the buffer fills
// or at the close, so a failure may show at a later write or only at the close.
#pragma once

#include <cstdint>

#include "common/counted_string.h"

struct text_file {
    std::uint16_t handle;
    bool open;
    std::uint16_t used;
    std::uint8_t buffer[128];
};

// Each returns 0 or the program's error number for the failure: the DOS error code, 101 for
// a full disk, 150 and up for a critical disk error (150 write-protected, 152 not ready).
std::uint8_t create_text_file(text_file& file, const char* name);
std::uint8_t write_file_text(text_file& file, const counted_string& text);
std::uint8_t write_file_line_end(text_file& file);
std::uint8_t close_text_file(text_file& file);
