#include "hosts/qov/qov.h"

int main(int argc, char** argv) { return qov::RunQov(argc, argv); }
