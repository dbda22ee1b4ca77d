/*
 * Runs the generator on the command line and exits with its status: 0 after a run, 1 after any
 * error.
 */
#include "dealer/generator.h"

int main(int argc, char** argv) { return runGenerator(argc, argv); }
