#include "search_workload.h"

#include <ctime>
#include <random>

#include "cube/cube_map.h"
#include "cube/cube_pieces.h"
#include "cube/search_hooks.h"
#include "sim/random_cube.h"
#include "solver/mtab.h"
#include "cube/remap.h"
#include "reference/stage_solve_ref.h"
#include "solver/cube_idx.h"

namespace {

const cube* cur_best = nullptr;
std::vector<step_group>* out = nullptr;
int skip_left = 0;
int left = 0;
int orient_no = 0;

// Records the path at the first orientation of each sequence and the limit
// (the best length so far) of every orientation.
void probe(const cube& path, int, int) {
  if (skip_left > 0) {
    if (++orient_no == 24) {
      orient_no = 0;
      --skip_left;
    }
    return;
  }
  if (left <= 0) return;
  if (orient_no == 0) {
    out->push_back(step_group{});
    step_group& g = out->back();
    g.path.take_stickers(path);
    g.path.copy_moves(path);
    if (path.mv_n > 0) {
      const int f = path.mv_f[path.mv_n - 1], r = path.mv_r[path.mv_n - 1];
      cube parent;
      parent.take_stickers(path);
      parent.rot(f, -r);
      if (pieces_of(parent, g.before)) g.last_move = 3 * f + (r == 1 ? 0 : r == 2 ? 1 : 2);
    }
  }
  out->back().limit[orient_no] = cur_best->mv_n;
  if (++orient_no == 24) {
    orient_no = 0;
    --left;
  }
}

long clock_reads = 0;
long stop_after = 0;
// Stands still until the wanted number of readings, then jumps past any deadline.
clock_t counting_clock() { return ++clock_reads > stop_after ? clock_t{2000000000} : clock_t{0}; }

// The plain stage solve of stage_solve_ref, noting where it ends: the stage
// (0 to 3) whose moves took the list past the limit, or 4 for a result
// within it; and, for every stage read, its record's moves.
int census_walk(cube& c, remap& r, int limit, stage_census& s) {
  for (int st = 0; st < 4; ++st) {
    cube_idx ci(c, r);
    const int ind = ci.index(st);
    if (ind == 0) continue;
    int n = 0;
    int f[17];
    int t[17];
    if (!mt[st].moves(ind, n, f, t)) return 5;
    ++s.read[st];
    s.moves[st] += n;
    const int before = c.mv_n;
    // The first move that turns a face off the axis of the list's last one:
    // from there on no move merges, and the piece form reads no further
    // when the list's length then goes past the limit.
    int first_off = -1;
    for (int k = 0; k < n; ++k) {
      const int face = r.fmap(f[k]);
      const bool on_axis = c.mv_n > 0 && (c.mv_f[c.mv_n - 1] == face || !cm.adjacent(c.mv_f[c.mv_n - 1], face));
      if (!on_axis && first_off < 0) first_off = k;
      c.add_move(face, t[k]);
    }
    const int shrink = before + n - c.mv_n;  // moves the merges saved
    if (shrink > s.shrink[st]) s.shrink[st] = shrink;
    if (c.mv_n > limit) {
      // How far the list stood below the limit before this stage's record.
      const int room = limit - before;
      ++s.room[st][room < 0 ? 0 : room > 19 ? 19 : room];
      if (first_off == 0) ++s.refused_unread[st];
      if (first_off >= 0) s.moves_unread[st] += n - (first_off + 1);
      return st;
    }
    if (st < 3)
      for (int k = 0; k < n; ++k) c.rot(r.fmap(f[k]), t[k]);
  }
  return 4;
}

}  // namespace

void bind_tables() {
  for (int s = 0; s < 4; ++s) mt[s].init(s);
}

std::vector<step_group> record_steps(int cubes, int skip, int groups, uint64_t seed) {
  bind_tables();
  std::vector<step_group> w;
  std::mt19937_64 rng(seed);
  out = &w;
  kq7_search_probe = probe;
  kq7_clock = counting_clock;
  kq7_clock_bound = kq7_read_every_step;  // a reading after every step, which the clock counts
  for (int i = 0; i < cubes; ++i) {
    cube c = random_cube(rng);
    cur_best = &c;
    skip_left = skip;
    left = groups;
    orient_no = 0;
    clock_reads = 0;
    stop_after = 1 + 24L * (skip + groups);
    c.solve(1000);
  }
  kq7_search_probe = nullptr;
  kq7_clock = clock;
  kq7_clock_bound = kq7_step_clock_bound;
  return w;
}

long run_steps(const std::vector<step_group>& w, step_form form, bool with_clock) {
  long total = 0;
  int dir_of[6][4];  // as the search: the orientations' order read from a table
  for (int f0 = 0; f0 < 6; ++f0)
    for (int k = 0; k < 4; ++k) dir_of[f0][k] = cm.dir(f0, k);
  cube work;
  for (const step_group& g : w) {
    cube_pieces p;
    if (form == step_form::pieces) {
      if (g.before.tables != nullptr)
        turn_pieces(g.before, g.last_move, p);
      else if (!pieces_of(g.path, p))
        return -1;
    }
    // As the search does: the pre-moves copied once, then only those a
    // step's merges changed.
    work.copy_moves(g.path);
    int kept = g.path.mv_n;
    int o = 0;
    for (int f0 = 0; f0 < 6; ++f0) {
      for (int k = 0; k < 4; ++k, ++o) {
        const int f1 = dir_of[f0][k];
        bool ok;
        if (form == step_form::pieces) {
          refill_pre_moves(work, g.path, kept);
          ok = solve_pieces(work, p, f0, f1, g.limit[o], kept);
        } else {
          work.copy_moves(g.path);
          remap& r = cm.get_remap(f0, f1);
          work.take_stickers(g.path);
          ok = form == step_form::plain ? stage_solve_ref(work, r, g.limit[o], 0) : work.solve(r, g.limit[o], 0);
        }
        if (ok) total += work.mv_n;
        if (with_clock) total += clock() & 1;
      }
    }
  }
  return total;
}

stage_census census_stages(const std::vector<step_group>& w) {
  stage_census s{};
  cube work;
  for (const step_group& g : w) {
    int o = 0;
    for (int f0 = 0; f0 < 6; ++f0) {
      for (int k = 0; k < 4; ++k, ++o) {
        remap& r = cm.get_remap(f0, cm.dir(f0, k));
        work.take_stickers(g.path);
        work.copy_moves(g.path);
        ++s.steps;
        s.end[census_walk(work, r, g.limit[o], s)]++;
      }
    }
  }
  return s;
}
