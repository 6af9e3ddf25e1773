#include "dos/program_main.h"
#include "form/joinform.h"

extern "C" void program_main()
{
    joinform_main();
}
