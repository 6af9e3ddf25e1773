#include "dos/program_main.h"
#include "snow/idledrift.h"

extern "C" void program_main()
{
    idledrift_main();
}
