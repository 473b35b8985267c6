/*
 * Hands the process arguments to cuebridge::Run and exits with its code.
 */
#include "tools/cuebridge/cuebridge.h"

int main(int argc, char** argv) { return cuebridge::Run(argc, argv); }
