/*
 * Passes the arguments and both standard streams to RunCli and returns its result.
 */
#include <iostream>

#include "tools/content/cli.h"

int main(int argc, char** argv) { return content::RunCli(argc, argv, std::cout, std::cerr); }
