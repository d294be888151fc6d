// The doctor on the sensor against the robot program: scans stored in the
// right order from dark, noisy, too bright and unevenly lit sensors that the
// solver refuses must not draw a finding on the program first; reading
// conventions drawn at random on a typical sensor must still be named, and
// put first. Prints per kind of scan how many were refused, how many drew a
// finding on the program first, how many named an order at all (first or as
// "possible"), and the doctor's processor time per scan.
//
//   kq7sensor [--refused 250] [--draws 100]
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "doctor/order_search.h"
#include "doctor/scan_doctor.h"
#include "order_named.h"
#include "link/robot_link.h"
#include "sim/robot_sim.h"
#include "sim/scan_mistake.h"
#include "sim/sensor_model.h"

namespace {

bool show_first = false;  // print each report that leads with the program

struct tally {
  int scans = 0, refused = 0, program_first = 0, order_named = 0, order_first = 0, capped = 0;
  double worst_ms = 0, total_ms = 0;
};

// A finding that sends the builder to the robot program: its order of
// readings, or a face it scanned twice.
bool blames_order(const std::string& f) {
  return f.find("order") != std::string::npos || f.find("wrong place") != std::string::npos ||
         f.find("scanned twice") != std::string::npos;
}

doctor_report timed(const std::vector<int>& numbers, tally& t) {
  const std::clock_t start = std::clock();
  doctor_report d = diagnose(scan_from_data(data_text(numbers), "scan"));
  const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  ++t.scans;
  t.total_ms += ms;
  t.worst_ms = std::max(t.worst_ms, ms);
  if (d.outcome != 3) ++t.refused;
  if (d.order_search_cut) ++t.capped;
  return d;
}

struct sensor_kind {
  const char* name;
  double brightness, noise, face_spread, facelet_spread;
};

// Scans of random cubes in the right order until `want` are refused.
tally refused_scans(const sensor_kind& k, int want, uint64_t seed0) {
  tally t;
  for (uint64_t s = seed0; t.refused < want && t.scans < 200 * want; ++s) {
    sensor_model m = typical_sensor(s);
    m.brightness = k.brightness;
    m.noise = k.noise;
    m.face_spread = k.face_spread;
    m.facelet_spread = k.facelet_spread;
    const doctor_report d = timed(scan_numbers_of(seeded_cube(s), m, sim_fault::none), t);
    if (d.outcome == 3) continue;
    if (!d.order.empty()) ++t.order_named;
    if (d.order_search_cut && show_first)
      std::fprintf(stderr, "%s, seed %llu: the search capped\n", k.name, static_cast<unsigned long long>(s));
    if (!d.order.empty() && show_first)
      std::fprintf(stderr, "%s, seed %llu: an order named, %s first\n", k.name, static_cast<unsigned long long>(s),
                   blames_order(d.findings.front()) ? "the program" : "the sensor");
    if (!d.findings.empty() && blames_order(d.findings.front())) {
      ++t.program_first;
      if (show_first) std::fprintf(stderr, "%s, seed %llu:\n%s\n", k.name, static_cast<unsigned long long>(s),
                                   report_text(d, false).c_str());
    }
  }
  return t;
}

// Random reading conventions of one family on the typical sensor.
tally order_draws(int family, int n) {
  std::mt19937_64 rng(1000 + family);
  tally t;
  for (int k = 1; k <= n; ++k) {
    const reading_order made = order_of(random_convention(rng, family));
    const doctor_report d = timed(apply_order(made, scan_numbers_of(seeded_cube(5000 + k), typical_sensor(5000 + k),
                                                                    sim_fault::none)), t);
    if (!names(d, made)) continue;
    ++t.order_named;
    if (!d.findings.empty() && d.findings.front().find("the simplest order") == 0) ++t.order_first;
    if (!d.findings.empty() && d.findings.front().find("orders of the readings, equally simple") != std::string::npos)
      ++t.order_first;
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"The doctor's sensor findings against its program findings, and its time"};
  int refused = 250, draws = 100;
  app.add_option("--refused", refused, "refused scans per bad sensor")->check(CLI::NonNegativeNumber);
  app.add_option("--draws", draws, "random conventions per family")->check(CLI::NonNegativeNumber);
  app.add_flag("--show-first", show_first, "print each report on a bad sensor that leads with the program, and the seeds that name an order");
  CLI11_PARSE(app, argc, argv);

  std::printf("| scans | count | refused | program finding first | an order named | order named first | "
              "search capped | doctor CPU ms, mean | worst |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  auto row = [](const char* kind, const tally& t, bool first) {
    std::printf("| %s | %d | %d | %d | %d | %s | %d | %.0f | %.0f |\n", kind, t.scans, t.refused, t.program_first,
                t.order_named, first ? std::to_string(t.order_first).c_str() : "-", t.capped,
                t.scans ? t.total_ms / t.scans : 0.0, t.worst_ms);
    std::fflush(stdout);
  };
  // Right order, bad sensors: dark, noisy, too bright, unevenly lit.
  const sensor_kind kinds[] = {
      {"dark (brightness 0.2, noise 4)", 0.2, 4, 0.04, 0.04},
      {"dark (brightness 0.1, noise 2)", 0.1, 2, 0.04, 0.04},
      {"noisy (noise 25)", 1, 25, 0.04, 0.04},
      {"bright (brightness 4, noise 3)", 4, 3, 0.04, 0.04},
      {"saturated (brightness 400, noise 3)", 400, 3, 0.04, 0.04},
      {"uneven light, dim (brightness 0.5, noise 8, faces 40 %, facelets 30 %)", 0.5, 8, 0.4, 0.3},
  };
  tally all;
  uint64_t seed = 1;
  for (const sensor_kind& k : kinds) {
    const tally t = refused_scans(k, refused, seed);
    seed += 100000;
    row(k.name, t, false);
    all.scans += t.scans, all.refused += t.refused, all.program_first += t.program_first;
    all.order_named += t.order_named, all.capped += t.capped, all.total_ms += t.total_ms;
    all.worst_ms = std::max(all.worst_ms, t.worst_ms);
  }
  row("all bad sensors", all, false);
  const char* families[] = {"", "random order of the nine readings", "random hold per face", "", "random order of the faces",
                            "", "", "random order, holds and faces"};
  for (int family : {1, 2, 4, 7}) row(families[family], order_draws(family, draws), true);
  return 0;
}
