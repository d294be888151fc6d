// kq7request: what one solve request costs. First the classification part in
// this process (the centre test and the 24 attempts, log lines written to
// /dev/null) on three kinds of scan, and how often the centre test refuses a
// scan of a real cube; then whole requests served by the real
// kq7solver through its files: response time as the robot sees it and the
// solver's processor time per request, over seeded random cubes and cubes a
// few turns from solved.
#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "colour/scan_data.h"
#include "cube/cube.h"
#include "host/classify_scan.h"
#include "host/solve_request.h"
#include "sim/random_cube.h"
#include "link/robot_link.h"
#include "sim/robot_sim.h"
#include "sim/sensor_model.h"
#include "solver/mtab.h"
#include "link/solver_harness.h"

namespace fs = std::filesystem;
using clk = std::chrono::steady_clock;

namespace {

struct summary {
  double median, mean, max;
};

summary summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  const std::size_t n = v.size();
  const double med = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {med, sum / static_cast<double>(n), v.back()};
}

// Microseconds of the centre test and the attempt loop on one scan, the way
// a request runs them.
double classify_us(const std::vector<int>& numbers, int& attempt, bool& accepted) {
  int mx[3] = {1, 1, 1};
  for (int i = 0; i < n_facelets; ++i) {
    r[i] = numbers[3 * i];
    g[i] = numbers[3 * i + 1];
    b[i] = numbers[3 * i + 2];
    mx[0] = std::max(mx[0], r[i]);
    mx[1] = std::max(mx[1], g[i]);
    mx[2] = std::max(mx[2], b[i]);
  }
  cube c;
  int f1, f2;
  const auto t0 = clk::now();
  centres_alike(mx[0], mx[1], mx[2], f1, f2);
  const classify_outcome o = classify_scan(c, mx[0], mx[1], mx[2]);
  std::fflush(stdout);
  const auto t1 = clk::now();
  attempt = o.attempt;
  accepted = o.accepted;
  return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

void classification_table(int scans) {
  struct kind {
    const char* name;
    sim_fault fault;
    bool garbage;
  };
  const kind kinds[] = {{"random cube, typical sensor", sim_fault::none, false},
                        {"twisted corner (24 attempts, redo)", sim_fault::twist, false},
                        {"garbage (24 attempts, no legal pieces)", sim_fault::none, true}};
  std::printf("| scan | scans | accepted at attempt 0 | median | mean | max |\n|---|---:|---:|---:|---:|---:|\n");
  for (const kind& k : kinds) {
    std::vector<double> us;
    int first = 0;
    std::mt19937_64 rng(99);
    // The log lines go where the solver's go, but to /dev/null.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    for (int s = 0; s < scans; ++s) {
      std::vector<int> numbers;
      if (k.garbage) {
        for (int i = 0; i < scan_numbers; ++i) numbers.push_back(static_cast<int>(rng() % 400));
      } else {
        numbers = scan_numbers_of(with_fault(seeded_cube(s), k.fault), typical_sensor(s + 1), sim_fault::none);
      }
      int attempt = 0;
      bool accepted = false;
      us.push_back(classify_us(numbers, attempt, accepted));
      if (accepted && attempt == 0) ++first;
    }
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(null);
    const summary m = summarise(us);
    std::printf("| %s | %d | %d | %.0f µs | %.0f µs | %.0f µs |\n", k.name, scans, first, m.median, m.mean, m.max);
  }
}

// How often the centre test refuses a scan of a real cube: seeded random
// cubes through the clean and the typical sensor over the useful range of
// brightness, with the classification's verdict on the refused ones.
void centre_test_table(int scans) {
  const double brightness[] = {0.1, 0.25, 0.5, 1, 2, 4, 16, 64, 136};
  std::printf("\n| sensor | brightness | scans | refused as ambiguous | of those, accepted correctly by the attempts |\n"
              "|---|---:|---:|---:|---:|\n");
  for (int noisy = 0; noisy < 2; ++noisy) {
    for (double br : brightness) {
      int refused = 0, lost = 0;
      std::fflush(stdout);
      const int saved = dup(STDOUT_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      for (int s = 0; s < scans; ++s) {
        const cube truth = seeded_cube(s);
        sensor_model m = noisy ? typical_sensor(s + 1) : sensor_model{};
        m.brightness = br;
        int attempt = 0;
        bool accepted = false;
        const std::vector<int> numbers = scan_numbers_of(truth, m, sim_fault::none);
        int mx[3] = {1, 1, 1};
        for (int i = 0; i < n_facelets; ++i) {
          mx[0] = std::max(mx[0], numbers[3 * i]);
          mx[1] = std::max(mx[1], numbers[3 * i + 1]);
          mx[2] = std::max(mx[2], numbers[3 * i + 2]);
        }
        classify_us(numbers, attempt, accepted);  // loads r, g, b
        int f1, f2;
        if (!centres_alike(mx[0], mx[1], mx[2], f1, f2)) continue;
        ++refused;
        cube c;
        classify_scan(c, mx[0], mx[1], mx[2]);
        if (accepted && std::equal(&c.sticker[0][0], &c.sticker[0][0] + 48, &truth.sticker[0][0])) ++lost;
      }
      std::fflush(stdout);
      dup2(saved, STDOUT_FILENO);
      close(saved);
      close(null);
      std::printf("| %s | %g | %d | %d | %d |\n", noisy ? "typical" : "clean", br, scans, refused, lost);
    }
  }
}

// Processor time of a process in milliseconds (user + system).
double cpu_ms(pid_t pid) {
  return static_cast<double>(cpu_ticks(pid)) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int request_table(const std::string& solver_arg, int randoms, int nears) {
  const std::string solver = fs::absolute(solver_arg).string();
  char tmpl[] = "/tmp/kq7request.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path dir = tmpl;
  solver_harness proc(dir, {solver});
  proc.start(true);
  const pid_t pid = proc.pid();
  robot_link link(dir);
  int failures = 0;
  // The first answer also waits for the solver's 1 s start-up pause.
  if (link.exchange(2, std::chrono::seconds(10)) != 1) {
    std::cerr << "kq7request: " << solver << " does not answer a ping\n";
    failures = 1;
  }
  struct series {
    const char* name;
    int count;
    bool near;
  };
  const series rows[] = {{"uniformly random cube", randoms, false}, {"1 to 5 turns from solved", nears, true}};
  std::printf("\n| cubes | requests | response median | response mean | response max | solver CPU mean | solver CPU max | moves mean | moves max |\n"
              "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  std::mt19937_64 rng(7);
  for (const series& s : rows) {
    if (failures || s.count == 0) continue;
    std::vector<double> wall, cpu, moves;
    for (int k = 0; k < s.count; ++k) {
      cube c = s.near ? random_scramble(rng, 1 + k % 5) : seeded_cube(k);
      link.write_scan(scan_numbers_of(c, typical_sensor(k + 1), sim_fault::none));
      const double cpu0 = cpu_ms(pid);
      const auto t0 = clk::now();
      link.write_command(4);
      const std::optional<int> rsp = link.wait_response(std::chrono::seconds(60), std::chrono::milliseconds(1));
      const auto t1 = clk::now();
      cpu.push_back(cpu_ms(pid) - cpu0);
      wall.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      std::optional<std::vector<robot_move>> m = rsp == 3 ? parse_moves(link.read_data()) : std::nullopt;
      if (!m) {
        ++failures;
        break;
      }
      apply_moves(c, *m);
      if (!c.is_solved()) ++failures;
      moves.push_back(static_cast<double>(m->size()));
    }
    if (wall.empty()) continue;
    const summary w = summarise(wall), p = summarise(cpu), n = summarise(moves);
    std::printf("| %s | %zu | %.0f ms | %.0f ms | %.0f ms | %.0f ms | %.0f ms | %.2f | %.0f |\n", s.name, wall.size(),
                w.median, w.mean, w.max, p.mean, p.max, n.mean, n.max);
  }
  link.write_command(0);
  proc.stop();
  fs::remove_all(dir);
  if (failures) std::cerr << "kq7request: " << failures << " requests not answered 3 with a solving move list\n";
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Cost of a solve request: classification in process, whole requests through kq7solver."};
  std::string solver = (fs::path(argv[0]).parent_path() / "kq7solver").string();
  int scans = 300;
  int randoms = 20;
  int nears = 100;
  app.add_option("--solver", solver, "The solver binary")->capture_default_str();
  app.add_option("--scans", scans, "Scans per kind for the classification cost")->capture_default_str();
  app.add_option("--random", randoms, "Uniformly random cubes (each spends the 3 s budget)")->capture_default_str();
  app.add_option("--near", nears, "Cubes 1 to 5 turns from solved")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  for (int s = 0; s < 4; ++s) mt[s].init(s);
  classification_table(scans);
  centre_test_table(scans);
  std::fflush(stdout);
  return request_table(solver, randoms, nears);
}
