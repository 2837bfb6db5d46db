// pvconv-cli: converts DXF drawings and handles pattern files from the command line.
#include "cli/commands.h"

int main(int argc, char** argv) { return RunCli(argc, argv, CliIo()); }
