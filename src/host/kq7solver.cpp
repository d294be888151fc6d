// The solver process: everything lives in kq7core; main only hands over.
#include <cstdio>

#include "host/driver.h"
#include "kq7_version.h"

int main(int argc, char* argv[]) {
  if (const int status = print_info(argc, argv, kq7_version, stdout); status >= 0) return status;
  run_solver(argc, argv);
}
