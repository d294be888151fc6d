#pragma once
// The fatal exit of the solver, in a header of its own: code below the host
// link (colour recognition) needs it without the whole file protocol.

// Writes "ERROR: <msg>" to standard error and ends the process with status 1
// through exit(), so buffered standard output still reaches the output log.
[[noreturn]] void error(const char* msg);
