#include "form/joinform.h"
#include "web/program.h"

const web::Program web::page_program = {"JOINFORM", joinform_main};
