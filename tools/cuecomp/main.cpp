/*
 * Hands the process arguments to cuecomp::dialog::Run and exits with its code.
 */
#include "tools/cuecomp/dialog.h"

int main(int argc, char** argv) { return cuecomp::dialog::Run(argc, argv); }
