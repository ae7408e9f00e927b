// The main function of executables that only run their cases.

#include <suite/suite.hpp>

int main(int argc, char** argv) { return suite::run_main(argc, argv); }
