#pragma once

// Returns at the start of the next vertical retrace (polls bit 3 of 3DAh: clear, then set).
void wait_vertical_retrace();
