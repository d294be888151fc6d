// kq7robot: a stand-in for the robot program. It plays the robot's side of
// the file protocol in the solver's directory: writes a scan and a command,
// waits for the response and prints it with the data file in readable form.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "net_print.h"
#include "robot_link.h"

namespace {

// The defaults hold when an option is not given; the subcommands share these values.
struct options {
  std::string dir = ".";
  double timeout_s = 10;
  bool plain = false;
};

// Writes cmd, waits for the response and prints it; the exit status of the
// program: 0 answered, 2 no answer in time.
int exchange_and_print(const options& o, int cmd) {
  robot_link link(o.dir);
  // Goes through milliseconds so that fractions of a second count: 0.25 becomes 250, and what is
  // left below one millisecond is cut off.
  auto timeout = std::chrono::milliseconds(static_cast<long long>(o.timeout_s * 1000));
  std::optional<int> rsp = link.exchange(cmd, timeout);
  if (!rsp) {
    std::cerr << "kq7robot: no response to command " << cmd << " within " << o.timeout_s << " s\n";
    // Kept apart from status 1, which main returns for errors, so that a script can tell a silent
    // solver from a failed run.
    return 2;
  }
  std::cout << "command " << cmd << " -> response " << *rsp << ": " << response_meaning(*rsp) << '\n';
  // These are the responses answer_text has a readable form for; after others the data file is not
  // read, so a missing one does no harm.
  if (*rsp == 3 || *rsp == 5 || *rsp == 7) {
    // Escapes are left out when the output goes to a file or a pipe, where they would end up as
    // stray characters.
    bool colour = !o.plain && isatty(STDOUT_FILENO);
    std::cout << answer_text(*rsp, link.read_data(), colour);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Robot stand-in: talks to kq7solver through its command and data files."};
  options o;
  app.add_option("-d,--dir", o.dir, "The solver's working directory")->check(CLI::ExistingDirectory);
  app.add_option("-t,--timeout", o.timeout_s, "Seconds to wait for a response")->check(CLI::PositiveNumber);
  app.add_flag("--plain", o.plain, "No colours, even on a terminal");
  // Exactly one subcommand must be given, so one of the branches after the parse applies.
  app.require_subcommand(1);

  auto* ping = app.add_subcommand("ping", "Send command 2 and print the response");

  auto* solve = app.add_subcommand("solve", "Write a scan into the data file, send a solve command");
  std::string scan_file;
  std::vector<int> readings;
  int solve_cmd = 4;
  auto* scan_opt = solve->add_option("-s,--scan", scan_file, "File with 162 numbers (54 readings of red, green, blue)")
                       ->check(CLI::ExistingFile);
  // Takes exactly as many values as a scan has; a scan file gets the same check in read_scan_file.
  auto* readings_opt = solve->add_option("-r,--readings", readings, "The 162 numbers on the command line")
                           ->expected(scan_numbers);
  // The two sources exclude each other, but the parser accepts neither being given; that case is
  // caught when solve runs.
  scan_opt->excludes(readings_opt);
  solve->add_option("-c,--command", solve_cmd, "Solve command to send")->check(CLI::IsMember({4, 6}));

  auto* send = app.add_subcommand("send", "Send any command number (for trying the solver's answers)");
  int raw_cmd = 0;
  send->add_option("command", raw_cmd, "The command number")->required();

  auto* show = app.add_subcommand("show", "Print the data file in readable form");
  int as_rsp = 0;
  // The numbers do not say which response they belong to, so the user has to. Data that does not
  // fit the given response is printed as raw numbers.
  show->add_option("--as", as_rsp, "Read it as after this response (3/5 moves, 7 dump)")->required();

  // On a parse error or a help request this macro returns from main with the parser's own exit
  // status.
  CLI11_PARSE(app, argc, argv);

  try {
    if (*ping) return exchange_and_print(o, 2);
    if (*solve) {
      if (scan_file.empty() && readings.empty()) throw std::runtime_error("solve needs --scan or --readings");
      if (!scan_file.empty()) readings = read_scan_file(scan_file);
      // The scan must be in place before the command goes out, because the command tells the
      // solver to read it.
      robot_link(o.dir).write_scan(readings);
      return exchange_and_print(o, solve_cmd);
    }
    if (*send) return exchange_and_print(o, raw_cmd);
    if (*show) {
      bool colour = !o.plain && isatty(STDOUT_FILENO);
      // Reads the file as it stands, without sending a command, so no solver needs to be running.
      std::cout << answer_text(as_rsp, robot_link(o.dir).read_data(), colour);
      return 0;
    }
  } catch (const std::exception& e) {
    // Unreadable files, malformed numbers and failed writes arrive here as exceptions and end with
    // status 1.
    std::cerr << "kq7robot: " << e.what() << '\n';
    return 1;
  }
  return 1;
}
