#include <string>
#include <vector>

#include "main/execute.h"

// Passes every argument with the program path first, matching kConfigIndex and kLogIndex.
int main(int argc, char** argv) { return startup::Main(std::vector<std::string>(argv, argv + argc)); }
