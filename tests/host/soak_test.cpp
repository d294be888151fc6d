// The soak: one solver process answers 2,000 requests of the robot simulator
// in a seeded mix (pings; scans of cubes a few turns from solved; bad scans
// of every fault kind; ten uniformly random cubes, which spend the whole
// budget each), and every answer is checked. Around it, the process's
// anonymous memory (RssAnon: the built-in tables are file-backed and fill
// the total RSS in as they are touched, which is no leak), its open
// descriptors and its children are compared between the start and the end.
// Default preset only: about four minutes, most of it the 100 ms poll.
#include <dirent.h>

#include <cstdio>
#include <random>

#include "sim/random_cube.h"
#include "sim/robot_sim.h"
#include "sim/sensor_model.h"
#include "solver_process.h"

namespace {

constexpr int requests = 2000;
constexpr int random_cubes = 10;
// Growth of anonymous memory tolerated after the warm-up: a leak of even a
// few hundred bytes per request would pass it several times over.
constexpr long rss_slack_kb = 256;

long rss_anon_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    long v = 0;
    if (key == "RssAnon:" && in >> v) return v;
    in.ignore(1 << 20, '\n');
  }
  return -1;
}

int open_fds(pid_t pid) {
  DIR* d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  if (!d) return -1;
  int n = 0;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}

// Processes whose parent is pid (zombies included).
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> out;
  DIR* d = opendir("/proc");
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    const pid_t p = std::atoi(e->d_name);
    if (p <= 0) continue;
    const std::string ppid = proc_stat_field(p, 4);
    if (!ppid.empty() && std::stol(ppid) == pid) out.push_back(p);
  }
  closedir(d);
  return out;
}

enum class kind { ping, near, random, fault };

class SoakTest : public SolverProcessTest {};

TEST_F(SoakTest, TwoThousandRequests) {
  const pid_t vm = proc.start_dummy("./lms2012");
  proc.set_ps(ps_listing_of({vm}));
  proc.start(true);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(exchange(2), 1);
  const long rss_first = rss_anon_kb(proc.pid());
  const int fds_first = open_fds(proc.pid());

  // The mix: the random cubes spread evenly, then a quarter pings, a quarter
  // bad scans, half cubes one to six turns from solved.
  std::mt19937_64 rng(2026);
  const sim_fault faults[] = {sim_fault::twist, sim_fault::flip, sim_fault::misread,
                              sim_fault::dark,  sim_fault::cut,  sim_fault::range};
  int counts[4] = {};
  int fault_counts[6] = {};
  long rss_warm = -1;
  sensor_model sensor;
  for (int k = 0; k < requests; ++k) {
    // Read before the request, so the reading is taken whatever kind of
    // request the mix puts last in the warm-up.
    if (k == 100) rss_warm = rss_anon_kb(proc.pid());
    kind what;
    if (k % (requests / random_cubes) == requests / random_cubes / 2) what = kind::random;
    else {
      const int roll = static_cast<int>(rng() % 4);
      what = roll == 0 ? kind::ping : roll == 1 ? kind::fault : kind::near;
    }
    ++counts[static_cast<int>(what)];
    SCOPED_TRACE("request " + std::to_string(k));
    if (what == kind::ping) {
      const std::optional<std::string> before = dir.read(dat_fname);
      ASSERT_EQ(exchange(2), 1);
      EXPECT_EQ(dir.read(dat_fname), before);
      continue;
    }
    sensor.seed = 1 + k;
    cube c = what == kind::random ? seeded_cube(k) : random_scramble(rng, 1 + static_cast<int>(rng() % 6));
    sim_fault f = sim_fault::none;
    if (what == kind::fault) {
      const int which = static_cast<int>(rng() % 6);
      f = faults[which];
      ++fault_counts[which];
      c = with_fault(c, f);
    }
    robot.write_scan(scan_numbers_of(c, sensor, f));
    // A random cube's search spends 3 s of processor time, several times that
    // in wall time on a loaded machine.
    const std::optional<int> rsp = robot.exchange(k % 2 == 0 ? 4 : 6, 60s);
    ASSERT_TRUE(rsp.has_value()) << "no response";
    const std::vector<long long> data = robot.read_data();
    if (f == sim_fault::misread || f == sim_fault::dark || f == sim_fault::cut || f == sim_fault::range) {
      ASSERT_EQ(rsp, 7);
      EXPECT_TRUE(parse_dump(data).has_value());
      continue;
    }
    const std::optional<std::vector<robot_move>> moves = parse_moves(data);
    ASSERT_TRUE(moves.has_value());
    apply_moves(c, *moves);
    if (f == sim_fault::none) {
      ASSERT_EQ(rsp, 3);
      EXPECT_TRUE(c.is_solved());
      if (what == kind::near) {
        EXPECT_LT(moves->size(), 8u);
      }
    } else {
      ASSERT_EQ(rsp, 5);
      EXPECT_FALSE(c.is_solved());
    }
  }

  const long rss_last = rss_anon_kb(proc.pid());
  const int fds_last = open_fds(proc.pid());
  const std::vector<pid_t> children = children_of(proc.pid());
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf(
      "soak: %d requests (%d pings, %d near cubes, %d random cubes, %d bad scans: twist %d, flip %d, misread %d, "
      "dark %d, cut %d, range %d)\n"
      "soak: RssAnon %ld kB after the first ping, %ld kB after 100 requests, %ld kB at the end\n"
      "soak: open descriptors %d before, %d after; children at the end: %zu; wall time %.1f s\n",
      requests, counts[0], counts[1], counts[2], counts[3], fault_counts[0], fault_counts[1], fault_counts[2],
      fault_counts[3], fault_counts[4], fault_counts[5], rss_first, rss_warm, rss_last, fds_first, fds_last,
      children.size(), wall);
  ASSERT_GT(rss_first, 0);
  ASSERT_GT(rss_warm, 0);
  EXPECT_LE(rss_last, rss_warm + rss_slack_kb);
  EXPECT_EQ(fds_last, fds_first);
  EXPECT_TRUE(children.empty());
  for (int i = 0; i < 6; ++i) EXPECT_GT(fault_counts[i], 0) << fault_name(faults[i]);
}

}  // namespace
