// The doctor's reading-order search on simulated scans: clean scans and
// scans of wrong cubes must draw no finding on the robot program; every
// mistake the doctor tries first, made on purpose, must be named. Prints
// per kind of scan how many drew a finding, how many named the mistake made,
// how many named more than one, and the doctor's processor time per scan.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "doctor/doctor_order.h"
#include "sim/robot_sim.h"
#include "doctor/scan_doctor.h"
#include "sim/scan_mistake.h"
#include "sim/sensor_model.h"

namespace {

struct tally {
  int scans = 0, drew = 0, named = 0, several = 0;
  double total_ms = 0, worst_ms = 0;
};

// The doctor on one scan of the typical sensor; named: the mistake made is
// among those found.
void diagnose_one(tally& t, uint64_t seed, sim_fault f, const scan_mistake* made) {
  std::vector<int> v = scan_numbers_of(with_fault(seeded_cube(seed), f), typical_sensor(seed), f);
  if (made) v = apply_order(order_of(*made), v);
  std::string text;
  for (int x : v) text += std::to_string(x) + "\r";
  const std::clock_t start = std::clock();
  const doctor_report d = diagnose(scan_from_data(text, "scan"));
  const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  ++t.scans;
  t.total_ms += ms;
  t.worst_ms = std::max(t.worst_ms, ms);
  if (!d.order.empty()) ++t.drew;
  if (d.order.size() > 1) ++t.several;
  if (made) {
    const std::string s = describe_mistake(*made).sentence;
    if (std::any_of(d.order.begin(), d.order.end(), [&](const order_finding& o) { return o.sentence == s; }))
      ++t.named;
  }
}

void row(const char* kind, const tally& t, bool mistakes) {
  std::printf("| %s | %d | %d | %s | %d | %.0f | %.0f |\n", kind, t.scans, t.drew,
              mistakes ? std::to_string(t.named).c_str() : "-", t.several, t.total_ms / t.scans, t.worst_ms);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"False and true findings of the doctor's reading-order search, and its time"};
  int clean = 1000, wrong = 60, per_mistake = 3;
  app.add_option("--clean", clean, "clean scans (seeds 1..N)")->check(CLI::NonNegativeNumber);
  app.add_option("--wrong", wrong, "scans of each kind of wrong cube (seeds 1..N)")->check(CLI::NonNegativeNumber);
  app.add_option("--per-mistake", per_mistake, "cubes per mistake (seeds 1..N)")->check(CLI::NonNegativeNumber);
  CLI11_PARSE(app, argc, argv);

  std::printf("| scans | count | drew a program finding | named the mistake made | named more than one | doctor CPU ms, mean | worst |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
  tally c;
  for (int s = 1; s <= clean; ++s) diagnose_one(c, s, sim_fault::none, nullptr);
  row("clean", c, false);
  for (sim_fault f : {sim_fault::twist, sim_fault::flip, sim_fault::misread}) {
    tally t;
    for (int s = 1; s <= wrong; ++s) diagnose_one(t, s, f, nullptr);
    row(("wrong cube: " + std::string(fault_name(f))).c_str(), t, false);
  }
  tally m;
  std::vector<std::string> several;
  for (const scan_mistake& mk : order_candidates()) {
    const int before = m.several;
    for (int s = 1; s <= per_mistake; ++s) diagnose_one(m, s, sim_fault::none, &mk);
    if (m.several > before) several.push_back(scan_mistake_text(mk));
  }
  row("each mistake tried first", m, true);
  tally p;
  for (int f1 = 0; f1 < 6; ++f1)
    for (int f2 = f1 + 1; f2 < 6; ++f2) {
      const scan_mistake mk = {{order_step::rotate, f1, 1 + (f1 + f2) % 3}, {order_step::mirror, f2, 2 * (f1 % 4)}};
      for (int s = 1; s <= per_mistake; ++s) diagnose_one(p, s, sim_fault::none, &mk);
    }
  row("two single-face mistakes", p, true);
  std::printf("\nmistakes that drew more than one finding on some cube:");
  for (const std::string& s : several) std::printf(" %s", s.c_str());
  std::printf("\n");
  return 0;
}
