#include "host/runner.h"
#include "snow/idledrift.h"

int main(int argc, char** argv)
{
    return host::run_program(argc, argv, {"idledrift", "IDLEDRIFT", idledrift_main});
}
