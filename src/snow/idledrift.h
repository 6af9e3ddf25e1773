// The snow effect: flakes fall and settle over a sweeping background band until a key waits.
#pragma once

void idledrift_main();
