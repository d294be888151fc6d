// The doctor's turning check on check scans of random cubes, served by the
// real solver: for each family of ways a robot program may turn what it is
// told (a relabelling of the faces, a map of the turn values, both, one face
// with a map of its own, a move left out, an early stop; two at once: a move
// left out or an early stop on top of a relabelling and turn map, two faces
// each with a map of its own), random draws made on the cube the solver
// answered; the doctor reads the solver's log and the copied data file.
// Prints per family how many draws it named first, how many it listed among
// ways the check scan cannot tell apart, how many it missed, and its search
// time; and for a robot that turns right, how many drew a finding.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "doctor/scan_doctor.h"
#include "doctor/turning/doctor_turning.h"
#include "link/robot_link.h"
#include "link/solver_harness.h"
#include "sim/cube_orientation.h"
#include "sim/move_convention.h"
#include "sim/random_cube.h"
#include "sim/robot_sim.h"
#include "sim/sensor_model.h"
#include "sim/turn_mistake.h"

namespace fs = std::filesystem;

namespace {

enum class family { clean, relabelling, turn_map, both, one_face, left_out, stop, lost_on_top, two_faces };

struct family_row {
  family f;
  const char* name;
};
constexpr family_row families[] = {
    {family::clean, "turned right"},
    {family::relabelling, "relabelling of the faces (any of 720)"},
    {family::turn_map, "turn map (shared by every face, faces reversed on top)"},
    {family::both, "relabelling and turn map"},
    {family::one_face, "relabelling and one face with a map of its own"},
    {family::left_out, "a move left out"},
    {family::stop, "an early stop"},
    {family::lost_on_top, "two at once: relabelling and turn map, and a move left out or an early stop"},
    {family::two_faces, "two at once: two faces each with a map of its own"},
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

move_convention random_turns(std::mt19937_64& rng, move_convention c) {
  std::array<int, 3> shared;
  for (int& t : shared) t = slot_turn[rng() % 3];
  for (auto& t : c.turn) {
    t = shared;
    if (rng() % 3 == 0)
      for (int& v : t) v = v == 2 ? 2 : -v;
  }
  return c;
}

// The moves the robot makes for this draw.
std::vector<robot_move> drawn(family f, std::mt19937_64& rng, const std::vector<robot_move>& told, std::string& what) {
  const int n = static_cast<int>(told.size());
  move_convention c;
  switch (f) {
    case family::clean: what = "none"; return told;
    case family::left_out: {
      const turn_mistake m{turn_kind::skip, 1 + static_cast<int>(rng() % static_cast<unsigned>(n - 1)), 0};
      what = turn_mistake_text(m);
      return as_turned(m, told);
    }
    case family::stop: {
      const turn_mistake m{turn_kind::stop, static_cast<int>(rng() % static_cast<unsigned>(n)), 0};
      what = turn_mistake_text(m);
      return as_turned(m, told);
    }
    case family::relabelling: std::shuffle(c.face.begin(), c.face.end(), rng); break;
    case family::turn_map: c = random_turns(rng, c); break;
    case family::both:
      std::shuffle(c.face.begin(), c.face.end(), rng);
      c = random_turns(rng, c);
      break;
    case family::one_face:
      std::shuffle(c.face.begin(), c.face.end(), rng);
      for (int& t : c.turn[rng() % 6]) t = slot_turn[rng() % 3];
      break;
    case family::lost_on_top: {
      std::shuffle(c.face.begin(), c.face.end(), rng);
      c = random_turns(rng, c);
      for (auto& t : c.turn) t = c.turn[0];
      const turn_mistake m = rng() % 2 ? turn_mistake{turn_kind::skip, 1 + static_cast<int>(rng() % (n - 1)), 0}
                                       : turn_mistake{turn_kind::stop, 1 + static_cast<int>(rng() % (n - 1)), 0};
      what = move_convention_text(c) + " and " + turn_mistake_text(m);
      return as_turned(m, as_made(c, told));
    }
    case family::two_faces: {
      const int a = static_cast<int>(rng() % 6), b = (a + 1 + static_cast<int>(rng() % 5)) % 6;
      for (int f : {a, b})
        for (int& t : c.turn[f]) t = slot_turn[rng() % 3];
      break;
    }
  }
  what = move_convention_text(c);
  return as_made(c, told);
}

struct tally {
  int draws = 0, first = 0, tied = 0, missed = 0, findings = 0;
  std::vector<double> ms;
};

// Every made move list the doctor names, first the one it names first.
std::vector<std::vector<robot_move>> named(const doctor_turning& t) {
  std::vector<std::vector<robot_move>> out;
  for (const turn_fit& f : t.check.fits) out.push_back(as_turned(f.mistake, t.answers[f.answer]));
  for (const convention_fit& f : t.conventions.fits) out.push_back(f.made);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"How often the doctor names the way a robot turned what it was told, through the real solver"};
  std::string solver = "build/default/kq7solver";
  int draws = 10;
  bool replay = false;
  app.add_option("--solver", solver, "The solver binary")->capture_default_str();
  app.add_option("--draws", draws, "Draws per family (each a random cube: two requests of up to 3 s)")
      ->capture_default_str();
  app.add_flag("--replay", replay, "Recover the answer by replaying the search, not from the copied data file");
  int from_family = 0;
  app.add_option("--from-family", from_family, "Start at this family of the table (0: the first)")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  char tmpl[] = "/tmp/kq7convention.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path dir = tmpl;
  int status = 0;
  {
    solver_harness proc(dir, {fs::absolute(solver).string()});
    proc.set_ps(ps_listing_of({}));
    proc.start(true);
    robot_link link(dir);
    if (link.exchange(2, std::chrono::seconds(30)) != 1) {
      std::cerr << "kq7convention: " << solver << " does not answer a ping\n";
      return 1;
    }
    std::mt19937_64 rng(2026);
    int requests = 0;
    uint64_t seed = 100;
    std::printf("| family | draws | named first | listed, cannot be told apart | not named | other findings | check ms median | check ms max |\n"
                "|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const family_row& row : families) {
      if (&row - families < from_family) continue;
      tally t;
      while (t.draws < draws) {
        ++seed;
        sensor_model m = typical_sensor(seed);
        cube c = seeded_cube(seed);
        link.write_scan(scan_numbers_of(c, m, sim_fault::none));
        if (link.exchange(4, std::chrono::seconds(60)) != 3) return 1;
        ++requests;
        const std::vector<robot_move> told = parse_moves(link.read_data()).value_or(std::vector<robot_move>{});
        std::string what;
        const std::vector<robot_move> made = drawn(row.f, rng, told, what);
        // A draw that changes nothing the answer turns is the right turn.
        if (row.f != family::clean && made == told) continue;
        apply_moves(c, made);
        turn_whole_cube(c, m, static_cast<int>(rng() % orientation_count));
        link.write_scan(scan_numbers_of(c, m, sim_fault::none));
        if (!link.exchange(4, std::chrono::seconds(60))) return 1;
        ++requests;
        const std::string log = read_file(dir / "out.txt");
        const doctor_report later = diagnose(scan_from_log(log, requests, "kq7_out.rtf"));
        const doctor_turning d =
            check_robot_turning(log, requests, later, replay ? std::nullopt : std::optional(told));
        ++t.draws;
        if (d.searched) t.ms.push_back(d.search_ms + d.replay_ms);
        const std::vector<std::vector<robot_move>> names = named(d);
        if (row.f == family::clean) {
          if (!d.check.as_expected || d.findings.size() != 1) ++t.findings, std::cout << "finding on a right turn\n";
          continue;
        }
        const auto at = std::find_if(names.begin(), names.end(), [&](const auto& x) { return x == made; });
        if (at == names.begin()) ++t.first;
        else if (at != names.end()) ++t.tied;
        else ++t.missed, std::fprintf(stderr, "not named: %s on %s\n", what.c_str(), moves_text(told).c_str());
      }
      std::sort(t.ms.begin(), t.ms.end());
      const double med = t.ms.empty() ? 0 : t.ms[t.ms.size() / 2], mx = t.ms.empty() ? 0 : t.ms.back();
      std::printf("| %s | %d | %d | %d | %d | %d | %.0f | %.0f |\n", row.name, t.draws, t.first, t.tied, t.missed,
                  t.findings, med, mx);
      std::fflush(stdout);
      if (t.missed || t.findings) status = 2;
    }
  }
  fs::remove_all(dir);
  return status;
}
