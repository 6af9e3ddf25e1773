// The application file "zuzad!.app": answers 1 to 6 and the essay, 17 lines ended by CR LF.
#pragma once

// Ends the program with the numbered runtime error report if the file cannot be written.
void write_application_file();
