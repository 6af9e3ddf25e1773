// The membership application form: the whole run from start to exit.
#pragma once

void joinform_main();
