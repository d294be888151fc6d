// The solver process: everything lives in kq7core; main only hands over.
#include "host/driver.h"

int main(int argc, char* argv[]) { run_solver(argc, argv); }
