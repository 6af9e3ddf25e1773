#include "snow/idledrift.h"
#include "web/program.h"

const web::Program web::page_program = {"IDLEDRIFT", idledrift_main};
