#include "form/joinform.h"
#include "host/runner.h"

int main(int argc, char** argv)
{
    return host::run_program(argc, argv, {"joinform", "JOINFORM", joinform_main});
}
