// The routine that the start-up code calls; each .COM links one definition of it.
#pragma once

extern "C" void program_main();
