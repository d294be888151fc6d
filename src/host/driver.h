#pragma once
// The solver's program driver: log redirection, banner, the lookup of the
// controller's virtual machine process, and the command loop.

#include <cstdio>

// Processor-time budget of one solve, in milliseconds.
inline constexpr int solve_time_ms = 3000;

// Pause between two polls of the command file, in microseconds.
inline constexpr unsigned poll_us = 100000;

// The process name the virtual machine shows in the ps listing.
inline constexpr char vm_name[] = "./lms2012";

// The process number on one line of a ps listing ("PID USER VSZ STAT COMMAND"),
// or -1 when the line does not name the virtual machine: five fields must
// convert (a size may carry a unit letter, "123m"), the fifth must be
// "./lms2012", and the number must be above 0 and fit an int.
int parse_ps_line(const char* line);

// The process number of the last listing line that names the virtual
// machine, or -1 when none does.
int scan_ps_listing(std::FILE* listing);

// Runs "ps" and scans its listing; -1 when ps cannot be started.
int find_vm_pid();

// "--version" or "--help" as the first argument: prints the version, or what
// the solver is, how it is started and its files, to out and returns the exit
// status: 0, or 1 when the text could not be written (a full disk, a closed
// pipe), said on standard error; the solver is not started and no file is
// touched. Any other argument keeps its meaning (the logs stay as
// inherited): -1.
int print_info(int argc, char* argv[], const char* version, std::FILE* out);

// The whole program: never returns; the process ends through error() or a
// failed assertion.
[[noreturn]] void run_solver(int argc, char* argv[]);
