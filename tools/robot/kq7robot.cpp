// kq7robot: a stand-in for the robot program. It plays the robot's side of
// the file protocol in the solver's directory: writes a scan and a command,
// waits for the response and prints it with the data file in readable form.
// Its sim subcommand is a small robot simulator: a virtual cube, scanned
// through the colour-sensor model, solved by the solver and turned by the
// moves it returns. Its doctor subcommand explains a scan the solver did not
// solve, from the solver's log or a copy of the data file.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "robot/answer_reason.h"
#include "link/file_text.h"
#include "host/host_link.h"
#include "link/net_print.h"
#include "link/robot_link.h"
#include "sim/robot_sim.h"
#include "doctor/turning/check_agreement.h"
#include "doctor/turning/doctor_turning.h"
#include "doctor/scan_doctor.h"
#include "sim/scan_mistake.h"
#include "sim/move_convention.h"
#include "sim/turn_mistake.h"

namespace {

struct options {
  std::string dir = ".";
  double timeout_s = 10;
  bool plain = false;
};

// The folder the kit's start script holds while it supervises a solver in
// DIR, also during a restart pause, when no solver runs.
constexpr const char* kit_lock = "kq7solver.lock";

// What to check when no response came, on standard error. In a folder the
// kit holds, a solver started by hand would be a second one there.
void tell_no_answer(const options& o, const std::string& what) {
  std::cerr << "kq7robot: no response to " << what << " within " << o.timeout_s << " s. ";
  if (std::filesystem::is_directory(std::filesystem::path(o.dir) / kit_lock)) {
    std::cerr << "The kit's start script holds " << o.dir << " (" << kit_lock << "): ask it what runs with sh kq7solver.sh status "
              << o.dir << " (a solver that died is restarted after a pause; kq7solver.log there says why); "
                 "do not start another solver there.";
  } else {
    std::cerr << "Is kq7solver running in " << o.dir << "? Start one there (cd " << o.dir
              << " && kq7solver); it serves the command left in the command file. A solver that stopped says why "
                 "in kq7_err.rtf there.";
  }
  std::cerr << " A search on a loaded machine may need a longer --timeout.\n";
}

// After the response line: for 5 and 7 the reason in one line; then the
// data file, except the dump of a refused scan, which shows no cube the
// solver saw.
void print_answer(const options& o, int rsp, int requests_before, std::span<const int> scan,
                  std::span<const long long> data, bool print_moves) {
  const bool colour = !o.plain && isatty(STDOUT_FILENO);
  std::optional<answer_reason> why;
  if (rsp == 5 || rsp == 7) {
    why = reason_of_answer(o.dir, requests_before, rsp, scan);
    if (why) std::cout << reason_line(*why) << '\n';
    else
      std::cout << "reason: not known (no log of this request in the folder, "
                << (scan.empty() ? "no scan sent" : "and the scan sent replays to another answer")
                << "); run kq7robot doctor on the solver's log\n";
  }
  if (rsp == 7 && why && !why->refusal.empty()) {
    std::cout << "no net: the solver refused the scan before acting on it, so the dump shows no cube it saw\n";
  } else if (rsp == 7 || print_moves) {
    std::cout << answer_text(rsp, data, colour);
  }
}

// Writes cmd, waits for the response and prints it; the exit status of the
// program: 0 answered, 2 no answer in time. scan: the numbers written for a
// solve command, empty otherwise.
int exchange_and_print(const options& o, int cmd, std::span<const int> scan = {}) {
  robot_link link(o.dir);
  auto timeout = std::chrono::milliseconds(static_cast<long long>(o.timeout_s * 1000));
  const int requests_before = logged_requests(o.dir);
  std::optional<int> rsp = link.exchange(cmd, timeout);
  if (!rsp) {
    tell_no_answer(o, "command " + std::to_string(cmd));
    return 2;
  }
  std::cout << "command " << cmd << " -> response " << *rsp << ": " << response_meaning(*rsp) << '\n';
  if (*rsp == 3 || *rsp == 5 || *rsp == 7) print_answer(o, *rsp, requests_before, scan, link.read_data(), true);
  return 0;
}

struct sim_options {
  std::optional<uint64_t> seed;
  std::string moves;
  std::string fault = "none";
  int command = 4;
  double noise = 0;
  double brightness = 1;
  uint64_t sensor_seed = 1;
  std::string scan_mistake;  // "" none
  std::string turn_mistake = "none";
  std::string turn_convention;  // "" the protocol's own
  bool rescan = false;
  int rescan_orientation = 0;
};

// Exit status of a command line that was not understood.
constexpr int usage_status = 64;

// An option check: empty when the text parses, else the parser's message.
template <class Parse>
auto parses_with(Parse parse) {
  return [parse](const std::string& text) {
    try {
      parse(text);
      return std::string();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
  };
}

// Exit statuses of sim.
constexpr int sim_solved = 0;
constexpr int sim_unsolved = 1;
constexpr int sim_no_answer = 2;

// The cube the simulation starts from, with the words that say how it was made.
struct start_cube {
  cube c;
  std::string origin;
};

start_cube make_start(const sim_options& so, sim_fault fault, const scan_mistake& misorder) {
  const std::vector<robot_move> scramble = parse_move_text(so.moves);
  start_cube s;
  if (so.seed || scramble.empty()) {
    const uint64_t seed = so.seed ? *so.seed : std::random_device{}();
    s.c = seeded_cube(seed);
    s.origin = "random cube, seed " + std::to_string(seed);
  } else {
    s.origin = "solved cube";
  }
  if (!scramble.empty()) {
    apply_moves(s.c, scramble);
    s.origin += " turned by " + moves_text(scramble);
  }
  s.c = with_fault(s.c, fault);
  if (fault != sim_fault::none) s.origin += ", fault " + std::string(fault_name(fault));
  if (!misorder.empty()) s.origin += ", scan mistake " + scan_mistake_text(misorder);
  return s;
}

// The simulated robot: its sensor, its reading order, its link to the solver.
struct sim_robot {
  const options& o;
  const sim_options& so;
  sensor_model m;
  scan_mistake misorder;
  bool colour;
  robot_link link;
  std::chrono::milliseconds timeout;

  sim_robot(const options& opt, const sim_options& sopt, const scan_mistake& mis)
      : o(opt),
        so(sopt),
        m{},
        misorder(mis),
        colour(!opt.plain && isatty(STDOUT_FILENO)),
        link(opt.dir),
        timeout(static_cast<long long>(opt.timeout_s * 1000)) {
    m.noise = so.noise;
    m.brightness = so.brightness;
    m.seed = so.sensor_seed;
  }

  // The robot program's reading order holds for every scan it makes.
  std::vector<int> scan_of(const cube& x, sim_fault f) const {
    std::vector<int> v = scan_numbers_of(x, m, f);
    return misorder.empty() || v.size() != 162 ? v : apply_order(order_of(misorder), v);
  }

  void print_cube(const char* what, const cube& c) const {
    std::cout << what << net_text(cube_letters(c, m), colour) << std::flush;
  }
};

// The check scan: the robot scans the cube it made, as it holds it now, after
// keeping a copy of the answer's data file (the scan overwrites it). False
// when no response came.
bool check_scan(sim_robot& r, cube& c) {
  const int answered = logged_requests(r.o.dir);
  const std::filesystem::path dir(r.o.dir);
  // Named by the request it answered, when the solver's log tells.
  const std::filesystem::path copy =
      dir / (answered > 0 ? "kq7dat-answer-" + std::to_string(answered) + ".rtf" : std::string("kq7dat-answer.rtf"));
  std::filesystem::copy_file(dir / dat_fname, copy, std::filesystem::copy_options::overwrite_existing);
  turn_whole_cube(c, r.m, r.so.rescan_orientation);
  r.link.write_scan(r.scan_of(c, sim_fault::none));
  std::optional<int> again = r.link.exchange(r.so.command, r.timeout);
  if (!again) {
    tell_no_answer(r.o, "the check scan");
    return false;
  }
  std::cout << "check scan";
  if (r.so.rescan_orientation) std::cout << " (whole cube in orientation " << r.so.rescan_orientation << ")";
  std::cout << ": command " << r.so.command << " -> response " << *again << ": " << response_meaning(*again) << '\n'
            << answer_text(*again, r.link.read_data(), r.colour);
  // Nothing in the log marks a check scan: the doctor is told which one it is.
  if (const int n = logged_requests(r.o.dir); n >= 2)
    std::cout << "the check scan is request " << n << " of the solver's log; the answer's data file is kept as "
              << copy.string() << "; the doctor checks the turning with: kq7robot doctor "
              << (dir / out_log_fname).string() << " -n " << n << " --check --moves " << copy.string() << '\n';
  return true;
}

// Turns the moves of the answer (with the robot's turning mistake) on the
// cube; the number of moves the solver returned.
int turn_answer(const sim_robot& r, const turn_mistake& mistake, std::span<const long long> data, cube& c) {
  std::optional<std::vector<robot_move>> moves = parse_moves(data);
  if (!moves) throw std::runtime_error("the data file holds no move list");
  std::cout << moves_text(*moves) << '\n';
  std::vector<robot_move> made = as_turned(mistake, *moves);
  if (mistake.kind != turn_kind::none)
    std::cout << "turned with the mistake " << turn_mistake_text(mistake) << ": " << moves_text(made) << '\n';
  if (!r.so.turn_convention.empty()) {
    made = as_made(parse_move_convention(r.so.turn_convention), made);
    std::cout << "turned with the convention " << r.so.turn_convention << ": " << moves_text(made) << '\n';
  }
  apply_moves(c, made);
  r.print_cube("cube after the moves:\n", c);
  return static_cast<int>(moves->size());
}

// One simulated solve: scramble, scan, exchange, turn the returned moves.
int simulate(const options& o, const sim_options& so) {
  const std::optional<sim_fault> fault = fault_by_name(so.fault);
  if (!fault) throw std::runtime_error("unknown fault \"" + so.fault + "\"");
  const turn_mistake mistake = parse_turn_mistake(so.turn_mistake);
  const scan_mistake misorder = so.scan_mistake.empty() ? scan_mistake{} : parse_scan_mistake(so.scan_mistake);
  start_cube start = make_start(so, *fault, misorder);
  cube& c = start.c;
  sim_robot r(o, so, misorder);
  r.print_cube(("virtual cube (" + start.origin + "):\n").c_str(), c);

  const std::vector<int> scan = r.scan_of(c, *fault);
  r.link.write_scan(scan);
  const int requests_before = logged_requests(o.dir);
  const auto t0 = std::chrono::steady_clock::now();
  std::optional<int> rsp = r.link.exchange(so.command, r.timeout);
  const long long wall_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  if (!rsp) {
    tell_no_answer(o, "command " + std::to_string(so.command));
    return sim_no_answer;
  }
  std::cout << "command " << so.command << " -> response " << *rsp << ": " << response_meaning(*rsp) << '\n';
  const std::vector<long long> data = r.link.read_data();
  print_answer(o, *rsp, requests_before, scan, data, false);
  int n_moves = 0;
  if (*rsp == 3 || *rsp == 5) {
    n_moves = turn_answer(r, mistake, data, c);
    if (so.rescan && !check_scan(r, c)) return sim_no_answer;
  }
  const bool solved = c.is_solved();
  std::cout << "solved: " << (solved ? "yes" : "no") << ", moves: " << n_moves << ", solver wall time: " << wall_ms
            << " ms\n";
  return solved ? sim_solved : sim_unsolved;
}

// The options of the exchange subcommands: ping, solve, send, show.
struct exchange_options {
  CLI::App* ping = nullptr;
  CLI::App* solve = nullptr;
  CLI::App* send = nullptr;
  CLI::App* show = nullptr;
  std::string scan_file;
  std::vector<int> readings;
  int solve_cmd = 4;
  int raw_cmd = 0;
  int as_rsp = 0;
};

void add_exchange_commands(CLI::App& app, exchange_options& x) {
  x.ping = app.add_subcommand("ping", "Send command 2 and print the response");

  x.solve = app.add_subcommand("solve", "Write a scan into the data file, send a solve command");
  auto* scan_opt =
      x.solve->add_option("-s,--scan", x.scan_file, "File with 162 numbers (54 readings of red, green, blue)")
          ->check(CLI::ExistingFile);
  auto* readings_opt = x.solve->add_option("-r,--readings", x.readings, "The 162 numbers on the command line")
                           ->expected(scan_numbers);
  scan_opt->excludes(readings_opt);
  x.solve->add_option("-c,--command", x.solve_cmd, "Solve command to send")->check(CLI::IsMember({4, 6}));

  x.send = app.add_subcommand("send", "Send any command number (for trying the solver's answers)");
  x.send->add_option("command", x.raw_cmd, "The command number")->required();

  x.show = app.add_subcommand("show", "Print the data file in readable form");
  x.show->add_option("--as", x.as_rsp, "Read it as after this response (3/5 moves, 7 dump)")->required();
}

int run_exchange(const options& o, exchange_options& x) {
  try {
    if (*x.ping) return exchange_and_print(o, 2);
    if (*x.solve) {
      if (x.scan_file.empty() && x.readings.empty()) throw std::runtime_error("solve needs --scan or --readings");
      if (!x.scan_file.empty()) x.readings = read_scan_file(x.scan_file);
      robot_link(o.dir).write_scan(x.readings);
      return exchange_and_print(o, x.solve_cmd, x.readings);
    }
    if (*x.send) return exchange_and_print(o, x.raw_cmd);
    if (*x.show) {
      bool colour = !o.plain && isatty(STDOUT_FILENO);
      std::cout << answer_text(x.as_rsp, robot_link(o.dir).read_data(), colour);
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "kq7robot: " << e.what() << '\n';
    return 1;
  }
  return 1;
}

CLI::App* add_sim_command(CLI::App& app, sim_options& so) {
  auto* sim = app.add_subcommand(
      "sim", "Simulate the robot: scramble a virtual cube, scan it, send a solve command, turn the answer");
  sim->add_option("--seed", so.seed, "Start from the uniformly random legal cube of this seed (default: a fresh seed)");
  sim->add_option("--moves", so.moves, "Scramble with these moves, \"face:turn\" pairs (\"4:2 0:-1\"), after the seed's cube if one is given");
  sim->add_option("--fault", so.fault, "What goes wrong: none, twist, flip, misread, dark, cut, range")
      ->check(CLI::IsMember({"none", "twist", "flip", "misread", "dark", "cut", "range"}));
  sim->add_option("-c,--command", so.command, "Solve command to send")->check(CLI::IsMember({4, 6}));
  sim->add_option("--noise", so.noise, "Sensor noise, counts per channel (standard deviation)")->check(CLI::NonNegativeNumber);
  sim->add_option("--brightness", so.brightness, "Sensor gain (1: largest reading 240)")->check(CLI::NonNegativeNumber);
  sim->add_option("--sensor-seed", so.sensor_seed, "Seed of the sensor noise");
  sim->add_option("--scan-mistake", so.scan_mistake,
                  "The robot program reads in the wrong order: rotate:F:K (face F's ring starts K quarter turns "
                  "late), mirror:F:C (run the other way from corner position C), swap:A:B (two faces in each "
                  "other's place), rows or columns (every face as a 3x3 grid, :upper or :lower left first), "
                  "order:DDDDDDDDD (every face's readings stored as these positions, 8 the centre), faces:DDDDDD "
                  "(the face stored in each face's place); F may be all; join steps with + (swap:1:3+rotate:1:1)")
      ->check(parses_with(parse_scan_mistake));
  sim->add_option("--turn-mistake", so.turn_mistake,
                  "How the robot turns the answer wrong: reverse:F, reverse-all, half-as-quarter[:-1], "
                  "quarter-as-half, confuse:TOLD:TURNED, swap:F:G, skip:K, stop:K (see docs/tools.md)")
      ->check(parses_with(parse_turn_mistake));
  sim->add_option("--turn-convention", so.turn_convention,
                  "How the robot program turns what it is told, after any turning mistake: faces:DDDDDD (told face "
                  "i, it turns the i-th digit), turns:A,B,C (what 1, 2 and -1 become on every face), turns:F:A,B,C "
                  "(on face F); join with + (faces:123045+turns:1,2,1)")
      ->check(parses_with(parse_move_convention));
  auto* rescan = sim->add_flag("--rescan", so.rescan, "After turning the answer, keep a copy of its data file (kq7dat-answer-N.rtf), scan the cube again and send a second solve command (a check scan)");
  sim->add_option("--rescan-orientation", so.rescan_orientation,
                  "Hold the whole cube in this orientation (0..23) for the check scan")
      ->check(CLI::Range(0, 23))
      ->needs(rescan);
  sim->footer("Exit status: 0 the cube ended solved, 1 it did not, 2 no response in time, 3 any other failure, 64 the command line was not understood.");
  return sim;
}

int run_sim(const options& o, const sim_options& so) {
  try {
    return simulate(o, so);
  } catch (const std::exception& e) {
    std::cerr << "kq7robot: " << e.what() << '\n';
    return 3;
  }
}

struct doctor_options {
  std::string file;
  std::vector<int> requests;
  std::string svg_file;
  std::vector<std::string> moves;  // one per request, in the order given
  std::string put_back;
  std::string scheme;
  bool check = false;
  long replay_steps = replay_step_cap;
};

CLI::App* add_doctor_command(CLI::App& app, doctor_options& d) {
  auto* doctor = app.add_subcommand(
      "doctor", "Explain a scan: replay the solver's classification of a log kq7_out.rtf or a data file");
  doctor->add_option("file", d.file, "The solver's log kq7_out.rtf, or a data file of 162 numbers")
      ->required()
      ->check(CLI::ExistingFile);
  doctor->add_option("-n,--request", d.requests,
                     "Which request of the log: 1 the first (default: the last); with --check, several check scans "
                     "of one robot (-n 2 -n 4): each is checked, then the ways of turning that explain them all")
      ->check(CLI::PositiveNumber);
  doctor->add_option("--svg", d.svg_file, "Also write a picture of the scan into this SVG file");
  auto* check = doctor->add_flag("--check", d.check,
                                 "This request is a check scan: the robot scanned the cube again after making the "
                                 "moves of the request before; check its turning");
  doctor->add_option("--moves", d.moves,
                     "The data file copied after the answer before a check scan: its moves instead of the replay "
                     "(with several -n, one per -n, in the same order)")
      ->check(CLI::ExistingFile)
      ->needs(check);
  doctor->add_option("--replay-steps", d.replay_steps,
                     "Orientation steps the replay of the answer may take (a solver on a fast PC makes about 10 "
                     "million in its 3 s; the replay takes 0.3 to 0.8 s of processor time per million on the development machine)")
      ->check(CLI::PositiveNumber)
      ->capture_default_str()
      ->needs(check);
  doctor->add_option("--put-back", d.put_back,
                     "Write the scan's readings, put back in the order the first finding names, into this data file "
                     "(send it with kq7robot solve -s to see the solver answer 3 before changing the robot program)");
  doctor->add_option("--scheme", d.scheme,
                     "The cube's colours: top, front and right (default: as a scan of the log the solver accepted "
                     "shows, else the usual white,green,red; its mirror image is white,green,orange)")
      ->check([](const std::string& t) {
        try {
          parse_colour_scheme(t);
          return std::string();
        } catch (const std::exception& e) {
          return std::string(e.what());
        }
      });
  doctor->footer(
      "Exit status: 0 the scan was explained, 1 it could not be (a file not read or holding no scan, no such request, "
      "--check on no check scan, several -n without --check, the picture or the put-back file not written, no order "
      "to put back: the reason on standard error), 64 the command line was not understood.");
  return doctor;
}

// One request explained, with its turning check when marked (into turning).
doctor_report explain_request(const std::string& input, const doctor_options& opt, int request,
                              const std::string& moves, const colour_scheme& scheme, const std::string& scheme_from,
                              doctor_turning& turning) {
  // Every scan of a log was stored by the same program.
  const doctor_scan scan = read_doctor_input(input, opt.file, request);
  doctor_report d = diagnose(scan, scheme, scheme_from, input, scan.request);
  // Only a request the builder marks is a check scan: a new cube may follow an answer too.
  if (!opt.check) return d;
  if (!d.scan.from_log) throw std::runtime_error("--check needs the solver's log");
  std::optional<std::vector<robot_move>> answer;
  if (!moves.empty()) answer = moves_from_data_file(moves);
  const int n = scan.request;
  try {
    turning = check_robot_turning(input, n, d, answer, opt.replay_steps);
    add_turning(d, turning);
    if (d.turning_after == 0)
      throw std::runtime_error("--check needs a request that follows one answered with moves (response 3 or 5)");
  } catch (const log_request_unreadable& e) {
    // An earlier request the doctor cannot read spoils none of this one.
    d.notes.push_back("request " + std::to_string(n - 1) + " skipped, it cannot be read: " + e.what());
  }
  return d;
}

// Several check scans of one log: each explained and checked, then the ways
// of turning that explain them all (the program turns every answer alike).
int several_checks(const options& o, const doctor_options& opt, const std::string& input,
                   const colour_scheme& scheme, const std::string& scheme_from) {
  if (!opt.check) throw std::runtime_error("several requests only with --check: each is checked as a check scan");
  if (!opt.svg_file.empty() || !opt.put_back.empty())
    throw std::runtime_error("--svg and --put-back are for one request: give one -n with them");
  if (!opt.moves.empty() && opt.moves.size() != opt.requests.size())
    throw std::runtime_error("with several -n, give --moves once per -n (in the same order) or not at all");
  // The check scans in request order, each with its answer's data file.
  std::vector<std::pair<int, std::string>> marked;
  for (std::size_t i = 0; i < opt.requests.size(); ++i)
    marked.emplace_back(opt.requests[i], opt.moves.empty() ? std::string() : opt.moves[i]);
  std::sort(marked.begin(), marked.end());
  std::vector<doctor_turning> checks;
  for (const auto& [n, moves] : marked) {
    checks.emplace_back();
    std::cout << report_text(explain_request(input, opt, n, moves, scheme, scheme_from, checks.back()),
                             !o.plain && isatty(STDOUT_FILENO))
              << '\n';
  }
  std::cout << "Check scans together:\n";
  for (const std::string& f : agree_over_checks(checks).findings) std::cout << "  - " << f << '\n';
  return 0;
}

int run_doctor(const options& o, const doctor_options& opt) {
  try {
    colour_scheme scheme;
    std::string scheme_from = "the usual scheme";
    const std::string input = read_file(opt.file);
    const bool is_log = looks_like_log(input);
    if (!opt.scheme.empty()) {
      scheme = parse_colour_scheme(opt.scheme);
      scheme_from = "as --scheme states";
    } else if (is_log) {
      scheme_of_log(input, scheme, scheme_from);
    }
    if (opt.requests.size() > 1) return several_checks(o, opt, input, scheme, scheme_from);
    doctor_turning turning;
    if (opt.moves.size() > 1) throw std::runtime_error("--moves once per -n: give as many -n");
    const doctor_report d = explain_request(input, opt, opt.requests.empty() ? 0 : opt.requests[0],
                                            opt.moves.empty() ? std::string() : opt.moves[0], scheme, scheme_from,
                                            turning);
    std::cout << report_text(d, !o.plain && isatty(STDOUT_FILENO));
    if (!opt.svg_file.empty()) {
      std::ofstream out(opt.svg_file, std::ios::binary);
      out << report_svg(d);
      if (!out.flush()) throw std::runtime_error("cannot write " + opt.svg_file);
      std::cout << "picture: " << opt.svg_file << '\n';
    }
    if (!opt.put_back.empty()) {
      const std::vector<int> v = put_back_numbers(d);
      if (v.empty()) throw std::runtime_error("no order of the readings to put back: the doctor names none");
      std::ofstream out(opt.put_back, std::ios::binary);
      out << data_text(v);
      if (!out.flush()) throw std::runtime_error("cannot write " + opt.put_back);
      std::cout << "put back: " << opt.put_back << " (send it with kq7robot solve -s " << opt.put_back << ")\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "kq7robot: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Robot stand-in: talks to kq7solver through its command and data files."};
  options o;
  app.add_option("-d,--dir", o.dir, "The solver's working directory")
      ->check(CLI::ExistingDirectory)
      ->capture_default_str();
  app.add_option("-t,--timeout", o.timeout_s, "Seconds to wait for a response")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_flag("--plain", o.plain, "No colours, even on a terminal");
  app.require_subcommand(1);

  exchange_options x;
  add_exchange_commands(app, x);
  sim_options so;
  CLI::App* sim = add_sim_command(app, so);
  doctor_options dopt;
  CLI::App* doctor = add_doctor_command(app, dopt);
  app.footer(
      "Exit status: 0 a response came (ping, solve, send) or the data file was shown (show); 1 a file could not be "
      "read or written; 2 no response within the timeout; 64 the command line was not understood. sim and doctor: "
      "see their --help.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help is no error; every mistake on the command line has one status.
    return app.exit(e) == 0 ? 0 : usage_status;
  }
  if (*doctor) return run_doctor(o, dopt);
  if (*sim) return run_sim(o, so);
  return run_exchange(o, x);
}
