#include "sim/opl_core.h"

namespace sim {

// Where nothing is loaded at run time, the core is part of the program.
const OplCoreCalls& opl_core()
{
    return linked_opl_core();
}

}  // namespace sim
