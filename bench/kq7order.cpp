// The doctor's reading-order step on simulated scans: clean scans and scans
// of wrong cubes must draw no finding on the robot program; every named
// mistake made on purpose, and reading conventions drawn at random (any
// order of a face's nine readings on every face, any hold per face, any
// order of the faces, and all three), must be named. Prints per kind of
// scan how many drew a finding, how many named the convention made (up to a
// turn of the whole cube, which no scan shows), how many named more than
// one, and the doctor's processor time per scan. With --solver the random
// conventions go through that solver and the doctor reads its log. With
// --two-scans, only logs of two scans of one robot: how often the doctor,
// given the whole log, names one convention. With --face-draws, only one
// face alone stored in another order and one face scanned twice.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "doctor/doctor_input.h"
#include "doctor/doctor_order.h"
#include "doctor/doctor_replay.h"
#include "doctor/order_search.h"
#include "doctor/scan_doctor.h"
#include "order_named.h"
#include "host/host_link.h"
#include "link/robot_link.h"
#include "link/solver_harness.h"
#include "sim/robot_sim.h"
#include "sim/scan_mistake.h"
#include "sim/sensor_model.h"

namespace {

bool show_missed = false;  // print the report of each convention not named

struct tally {
  int scans = 0, drew = 0, named = 0, alone = 0, several = 0, accepted = 0;
  double total_ms = 0, worst_ms = 0;
};

void count(tally& t, const doctor_report& d, double ms, const reading_order* made) {
  ++t.scans;
  t.total_ms += ms;
  t.worst_ms = std::max(t.worst_ms, ms);
  if (d.outcome == 3) ++t.accepted;
  if (!d.order.empty()) ++t.drew;
  if (d.order.size() > 1) ++t.several;
  if (made && names(d, *made)) {
    ++t.named;
    if (d.order.size() == 1) ++t.alone;
  } else if (made && show_missed) {
    std::fprintf(stderr, "not named (%ld placements%s):\n%s\n", d.order_search_nodes,
                 d.order_search_cut ? ", stopped at the bound" : "", report_text(d, false).c_str());
  }
}

std::vector<int> scan_of(uint64_t seed, sim_fault f) {
  return scan_numbers_of(with_fault(seeded_cube(seed), f), typical_sensor(seed), f);
}

// The doctor on a scan as a data file.
void diagnose_data(tally& t, const std::vector<int>& v, const reading_order* made) {
  const std::clock_t start = std::clock();
  const doctor_report d = diagnose(scan_from_data(data_text(v), "scan"));
  count(t, d, 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, made);
}

void row(const char* kind, const tally& t, bool made) {
  auto opt = [&](int v) { return made ? std::to_string(v) : std::string("-"); };
  std::printf("| %s | %d | %d | %d | %s | %s | %d | %.0f | %.0f |\n", kind, t.scans, t.accepted, t.drew,
              opt(t.named).c_str(), opt(t.alone).c_str(), t.several, t.scans ? t.total_ms / t.scans : 0.0,
              t.worst_ms);
}

// The log of this solver after it was sent these scans one by one; empty
// when it does not answer.
std::string log_of(const std::string& solver, const std::vector<std::vector<int>>& scans) {
  char tmpl[] = "/tmp/kq7order.XXXXXX";
  if (!mkdtemp(tmpl)) return "";
  const std::filesystem::path dir = tmpl;
  bool answered = true;
  {
    solver_harness proc(dir, {solver});
    proc.start(true);
    robot_link link(dir);
    if (link.exchange(2, std::chrono::seconds(10)) != 1) {
      std::fprintf(stderr, "kq7order: %s does not answer a ping\n", solver.c_str());
      answered = false;
    }
    for (std::size_t k = 0; answered && k < scans.size(); ++k) {
      link.write_scan(scans[k]);
      if (!link.exchange(4, std::chrono::seconds(60))) {
        std::fprintf(stderr, "kq7order: no answer\n");
        answered = false;
      }
    }
  }
  std::ifstream in(dir / "out.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove_all(dir);
  return answered ? ss.str() : "";
}

// The doctor on each draw, read from the solver's log when one is given.
tally draws_of(int family, int n, const std::string& solver) {
  std::mt19937_64 rng(1000 + family);
  std::vector<std::vector<int>> scans;
  std::vector<reading_order> made;
  for (int k = 1; k <= n; ++k) {
    made.push_back(order_of(random_convention(rng, family)));
    scans.push_back(apply_order(made.back(), scan_of(5000 + k, sim_fault::none)));
  }
  tally t;
  if (solver.empty()) {
    for (std::size_t k = 0; k < scans.size(); ++k) diagnose_data(t, scans[k], &made[k]);
    return t;
  }
  const std::string log = log_of(solver, scans);
  if (log.empty()) return t;
  for (std::size_t k = 0; k < scans.size(); ++k) {
    const std::clock_t start = std::clock();
    const doctor_report d = diagnose(scan_from_log(log, static_cast<int>(k + 1), "log"));
    count(t, d, 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, &made[k]);
  }
  return t;
}

// Two scans of one robot: per draw one random convention of the family, two
// different cubes scanned with it into one solver log, the doctor run on
// the second request with the whole log.
struct two_tally {
  int draws = 0, one = 0, own = 0, wrong = 0, several = 0, own_among = 0, none = 0, mirror = 0, shown = 0;
  double total_ms = 0, worst_ms = 0;
};

void count_two(two_tally& t, const doctor_report& d, double ms, const reading_order& made, const std::string& what) {
  ++t.draws;
  t.total_ms += ms;
  t.worst_ms = std::max(t.worst_ms, ms);
  const bool own = names(d, made);
  const bool one = d.order.size() == 1;
  t.one += one;
  t.own += one && own;
  t.wrong += one && !own;
  t.several += d.order.size() > 1;
  t.own_among += d.order.size() > 1 && own;
  t.none += d.order.empty();
  t.mirror += one && d.order[0].mirror_unknown;
  if (show_missed && (!one || !own) && t.shown < 3) {
    ++t.shown;
    std::fprintf(stderr, "%s, draw %d, %s: %zu findings (%ld placements%s):\n%s\n", what.c_str(), t.draws,
                 own ? "the order made among them" : "the order made not among them", d.order.size(),
                 d.order_search_nodes, d.order_search_cut ? ", stopped at the bound" : "",
                 report_text(d, false).c_str());
  }
}

two_tally two_scans_of(int family, int n, const std::string& solver, const char* name) {
  std::mt19937_64 rng(3000 + family);
  two_tally t;
  for (int k = 1; k <= n; ++k) {
    const scan_mistake mk = random_convention(rng, family);
    const reading_order made = order_of(mk);
    const std::vector<std::vector<int>> scans = {apply_order(made, scan_of(8000 + 2 * k, sim_fault::none)),
                                                 apply_order(made, scan_of(8001 + 2 * k, sim_fault::none))};
    const std::string log = log_of(solver, scans);
    if (log_requests(log).size() != 2) {
      std::fprintf(stderr, "kq7order: the solver's log of draw %d does not hold two requests\n", k);
      break;
    }
    const std::clock_t start = std::clock();
    colour_scheme scheme;
    std::string from = "the usual scheme";
    scheme_of_log(log, scheme, from);
    const doctor_report d = diagnose(scan_from_log(log, 2, "log"), scheme, from, log, 2);
    const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    count_two(t, d, ms, made, std::string(name) + " " + scan_mistake_text(mk));
  }
  return t;
}

void two_scans(int n, const std::string& solver) {
  std::printf("| family | draws | one finding | the order made in it | another order | several findings | "
              "the order made among them | none | one, mirror image listed too | doctor CPU ms, mean | worst |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const auto& [family, name] : {std::pair{1, "random order of the nine readings"}, {2, "random hold per face"},
                                     {4, "random order of the faces"}, {7, "random order, holds and faces"}}) {
    const two_tally t = two_scans_of(family, n, solver, name);
    std::printf("| %s | %d | %d | %d | %d | %d | %d | %d | %d | %.0f | %.0f |\n", name, t.draws, t.one, t.own, t.wrong,
                t.several, t.own_among, t.none, t.mirror, t.draws ? t.total_ms / t.draws : 0.0, t.worst_ms);
    std::fflush(stdout);
  }
}

// Near-solved and patterned cubes, as a builder scans first: one or two
// face turns from solved, a checkerboard, six spots.
struct hostile_cube {
  const char* name;
  std::vector<robot_move> moves;
};
const std::vector<hostile_cube> hostile_cubes = {
    {"one turn", {{2, 1}}},
    {"one half turn", {{4, 2}}},
    {"two turns", {{2, 1}, {4, 1}}},
    {"two turns, opposite faces", {{0, 1}, {2, -1}}},
    {"checkerboard", {{0, 2}, {2, 2}, {1, 2}, {3, 2}, {4, 2}, {5, 2}}},
    {"six spots", {{4, 1}, {5, -1}, {2, 1}, {0, -1}, {1, 1}, {3, -1}, {4, 1}, {5, -1}}},
};
// Reading-order mistakes a builder makes first: each face's centre first,
// two faces swapped, every face read as rows, one face turned, every face
// mirrored.
const char* const hostile_mistakes[] = {"order:801234567", "swap:1:3", "swap:0:4", "rows", "rotate:2:1",
                                        "mirror:all:0", "order:801234567+faces:120345"};

// Each hostile cube read with each mistake on a few sensors: the doctor's
// time, placements and fits; with dir, the data files too, for measuring
// the whole kq7robot doctor.
void hostile(int sensors, const std::string& dir) {
  std::printf("| cube | mistake | drew a finding | named | placements, most | fits, most | stopped at the bound | "
              "doctor CPU ms, worst |\n|---|---|---:|---:|---:|---:|---:|---:|\n");
  for (const hostile_cube& hc : hostile_cubes)
    for (const char* mistake : hostile_mistakes) {
      tally t;
      long nodes = 0, fits = 0;
      int cut = 0;
      const reading_order from = order_of(parse_scan_mistake(mistake));
      for (int s = 1; s <= sensors; ++s) {
        cube c;
        apply_moves(c, hc.moves);
        const std::vector<int> v = apply_order(from, scan_numbers_of(c, typical_sensor(s), sim_fault::none));
        if (!dir.empty()) {
          std::string name = std::string(hc.name) + "-" + mistake + "-" + std::to_string(s) + ".txt";
          std::replace_if(name.begin(), name.end(), [](char ch) { return ch == ' ' || ch == ':' || ch == ','; }, '_');
          std::ofstream(std::filesystem::path(dir) / name) << data_text(v);
        }
        const std::clock_t start = std::clock();
        const doctor_report d = diagnose(scan_from_data(data_text(v), "scan"));
        count(t, d, 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, &from);
        nodes = std::max(nodes, d.order_search_nodes);
        fits = std::max(fits, d.order_search_fits);
        cut += d.order_search_cut;
      }
      std::printf("| %s | %s | %d | %d | %ld | %ld | %d | %.0f |\n", hc.name, mistake, t.drew, t.named, nodes, fits,
                  cut, t.worst_ms);
      std::fflush(stdout);
    }
}

// One face alone stored in another order, and one face scanned twice in
// another's place, on random cubes and the typical sensor, read from the
// data file; with dir, the data files too.
struct face_tally {
  int scans = 0, accepted = 0, drew = 0, named = 0, alone = 0, group = 0, same_face = 0, first = 0, wrong = 0;
  double total_ms = 0, worst_ms = 0;
};

doctor_report timed_face(face_tally& t, const std::vector<int>& v, const std::string& dir, const std::string& name) {
  if (!dir.empty()) std::ofstream(std::filesystem::path(dir) / (name + ".txt")) << data_text(v);
  const std::clock_t start = std::clock();
  doctor_report d = diagnose(scan_from_data(data_text(v), name));
  const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  ++t.scans;
  t.total_ms += ms;
  t.worst_ms = std::max(t.worst_ms, ms);
  t.accepted += d.outcome == 3;
  return d;
}

// A finding that sends the builder to the sensor.
bool blames_sensor(const std::string& f) {
  return f.find("sensor") != std::string::npos || f.find("too dark") != std::string::npos ||
         f.find("too bright") != std::string::npos;
}

// A report that leads with an order of the readings, alone or among several.
bool leads_with_order(const doctor_report& d) {
  return !d.findings.empty() && (d.findings.front().rfind("the simplest order", 0) == 0 ||
                                 d.findings.front().find("orders of the readings, equally simple") != std::string::npos);
}

void report_missed(const char* what, int k, const doctor_report& d) {
  if (show_missed) std::fprintf(stderr, "%s, draw %d:\n%s\n", what, k, report_text(d, false).c_str());
}

// Named: an order whose put-back colours are those of the order made
// (readings of one colour in each other's place give the same cube), naming
// that face alone; first when the report leads with it.
face_tally one_face_draws(int n, const std::string& dir) {
  std::mt19937_64 rng(4000);
  face_tally t;
  for (int k = 1; k <= n; ++k) {
    const int face = static_cast<int>(rng() % 6);
    reading_order made;
    for (int j = 0; j < 54; ++j) made[j] = j;
    std::shuffle(made.begin() + 9 * face, made.begin() + 9 * face + 9, rng);
    const uint64_t seed = 9000 + k;
    const std::vector<int> v =
        apply_order(made, scan_numbers_of(seeded_cube(seed), typical_sensor(seed), sim_fault::none));
    const doctor_report d = timed_face(t, v, dir, "one-face-" + std::to_string(k));
    if (d.outcome == 3) continue;  // only readings of one colour moved: the same cube
    int colours[24][54];
    pooled_colours(d.scan.r, d.scan.g, d.scan.b, colours);
    const auto put_back = [&](const reading_order& from) {
      std::array<int, 54> c;
      undo_order(from, colours[0], c.data());
      return c;
    };
    const auto it = std::find_if(d.order.begin(), d.order.end(), [&](const order_finding& o) {
      return o.faces == std::vector<int>{face} && put_back(o.from) == put_back(made);
    });
    t.drew += !d.order.empty();
    const bool named = it != d.order.end();
    t.named += named;
    t.alone += named && d.order.size() == 1;
    t.group += named && d.order.size() == 1 && it->group_from.size() > 1;
    t.same_face += named && d.order.size() > 1 && std::all_of(d.order.begin(), d.order.end(), [&](const order_finding& o) {
                     return o.faces == std::vector<int>{face};
                   });
    const bool first = named && leads_with_order(d);
    t.first += first;
    t.wrong += d.order.empty() || (!d.findings.empty() && blames_sensor(d.findings.front()));
    if (!first) report_missed("one face alone not named first", k, d);
  }
  return t;
}

// Named: the first finding names the two faces as one scanned twice. Wrong:
// a program order or the sensor blamed first. again: 0 the same readings
// stored twice; 1 the face read again with fresh noise (the same gains); 2
// read again by a sensor of another seed (fresh noise and gains).
std::vector<int> read_again(uint64_t seed, int again, std::mt19937_64& rng) {
  if (again == 2) return scan_numbers_of(seeded_cube(seed), typical_sensor(seed + 100000), sim_fault::none);
  sensor_model m = typical_sensor(seed);
  std::normal_distribution<double> noise(0, m.noise);
  m.noise = 0;
  std::vector<int> v = scan_numbers_of(seeded_cube(seed), m, sim_fault::none);
  for (int& x : v) x = std::max(0, static_cast<int>(std::lround(x + noise(rng))));
  return v;
}

face_tally twice_draws(int n, const std::string& dir, int again) {
  std::mt19937_64 rng(4001);
  face_tally t;
  for (int k = 1; k <= n; ++k) {
    const int from = static_cast<int>(rng() % 6);
    const int into = (from + 1 + static_cast<int>(rng() % 5)) % 6;
    const uint64_t seed = 9500 + k;
    std::vector<int> v = scan_numbers_of(seeded_cube(seed), typical_sensor(seed), sim_fault::none);
    const std::vector<int> second = again ? read_again(seed, again, rng) : v;
    std::copy(second.begin() + 27 * from, second.begin() + 27 * from + 27, v.begin() + 27 * into);
    const doctor_report d = timed_face(t, v, dir, "twice" + std::to_string(again) + "-" + std::to_string(k));
    const std::string pair = "faces " + std::to_string(std::min(from, into)) + " and " +
                             std::to_string(std::max(from, into)) + " hold the same nine readings: one face was "
                             "scanned twice";
    t.drew += !d.findings.empty();
    const bool first = !d.findings.empty() && d.findings.front().rfind(pair, 0) == 0;
    t.named += first;
    t.alone += first && d.order.empty();
    t.first += first;
    t.wrong += !d.findings.empty() && (blames_sensor(d.findings.front()) || leads_with_order(d));
    if (!first) report_missed(again ? "face scanned twice not named first" : "face stored twice not named first", k, d);
  }
  return t;
}

void face_families(int n, const std::string& dir) {
  std::printf("| family | draws | accepted as stored | drew a finding | named | named alone | of them a group | "
              "named among several, all of that face | named first | blamed the wrong part | doctor CPU ms, mean | "
              "worst |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  const std::pair<const char*, face_tally> rows[] = {{"one face alone in another order", one_face_draws(n, dir)},
                                                     {"one face stored twice", twice_draws(n, dir, 0)},
                                                     {"one face scanned twice (fresh noise)", twice_draws(n, dir, 1)},
                                                     {"one face scanned twice (fresh noise and gains)",
                                                      twice_draws(n, dir, 2)}};
  for (const auto& [name, t] : rows)
    std::printf("| %s | %d | %d | %d | %d | %d | %d | %d | %d | %d | %.0f | %.0f |\n", name, t.scans, t.accepted,
                t.drew, t.named, t.alone, t.group, t.same_face, t.first, t.wrong, t.scans ? t.total_ms / t.scans : 0.0, t.worst_ms);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"False and true findings of the doctor's reading-order step, and its time"};
  int clean = 1000, wrong = 60, per_mistake = 3, draws = 100;
  std::string solver;
  app.add_option("--clean", clean, "clean scans (seeds 1..N)")->check(CLI::NonNegativeNumber);
  app.add_option("--wrong", wrong, "scans of each kind of wrong cube (seeds 1..N)")->check(CLI::NonNegativeNumber);
  app.add_option("--per-mistake", per_mistake, "cubes per named mistake (seeds 1..N)")->check(CLI::NonNegativeNumber);
  app.add_option("--draws", draws, "random conventions per family")->check(CLI::NonNegativeNumber);
  app.add_flag("--show-missed", show_missed, "print the doctor's report on each convention it did not name");
  app.add_option("--solver", solver, "send the random conventions through this kq7solver and read its log");
  int hostile_sensors = 0;
  std::string hostile_dir;
  app.add_option("--hostile", hostile_sensors, "only near-solved and patterned cubes read with mistakes, on N sensors")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--hostile-dir", hostile_dir, "write the hostile scans as data files into this directory")
      ->check(CLI::ExistingDirectory);
  int two = 0;
  app.add_option("--two-scans", two, "only two scans of one robot per log, N random conventions per family "
                                     "(needs --solver)")
      ->check(CLI::NonNegativeNumber);
  int face_draws = 0;
  std::string face_dir;
  app.add_option("--face-draws", face_draws, "only one face alone in another order and one face scanned twice, "
                                             "N random draws each")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--face-dir", face_dir, "write those scans as data files into this directory")
      ->check(CLI::ExistingDirectory);
  CLI11_PARSE(app, argc, argv);
  if (face_draws > 0) {
    face_families(face_draws, face_dir);
    return 0;
  }
  if (hostile_sensors > 0) {
    hostile(hostile_sensors, hostile_dir);
    return 0;
  }
  if (!solver.empty()) solver = std::filesystem::absolute(solver).string();
  if (two > 0) {
    if (solver.empty()) {
      std::fprintf(stderr, "kq7order: --two-scans needs --solver\n");
      return 1;
    }
    two_scans(two, solver);
    return 0;
  }

  std::printf("| scans | count | accepted as stored | drew a program finding | named the order made | named it alone | "
              "named more than one | doctor CPU ms, mean | worst |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  tally c;
  for (int s = 1; s <= clean; ++s) diagnose_data(c, scan_of(s, sim_fault::none), nullptr);
  row("clean", c, false);
  for (sim_fault f : {sim_fault::twist, sim_fault::flip, sim_fault::misread}) {
    tally t;
    for (int s = 1; s <= wrong; ++s) diagnose_data(t, scan_of(s, f), nullptr);
    row(("wrong cube: " + std::string(fault_name(f))).c_str(), t, false);
  }
  tally m;
  for (const scan_mistake& mk : order_candidates()) {
    const reading_order from = order_of(mk);
    for (int s = 1; s <= per_mistake; ++s) diagnose_data(m, apply_order(from, scan_of(s, sim_fault::none)), &from);
  }
  row("each named mistake", m, true);
  const char* families[] = {"", "random order of the nine readings", "random hold per face",
                            "random order and holds", "random order of the faces", "random faces and order",
                            "random faces and holds", "random order, holds and faces"};
  for (int family : {1, 2, 4, 7}) row(families[family], draws_of(family, draws, solver), true);
  return 0;
}
