// The solver for the process-level fault tests: kq7solver with its priority
// calls recorded (tests/common/priority_recorder.h).
#include "host/driver.h"
#include "priority_recorder.h"

int main(int argc, char* argv[]) {
  record_priority_calls();
  run_solver(argc, argv);
}
