// The solver process: everything lives in kq7core; main only hands over.
#include <cstdio>

#include "host/driver.h"
#include "kq7_version.h"

int main(int argc, char* argv[]) {
  if (print_info(argc, argv, kq7_version, stdout)) return 0;
  run_solver(argc, argv);
}
