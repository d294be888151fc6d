// The join of half sequences: its parts common to stages 1 to 3, and stages
// 1 and 2. Two canonical sequences a and b with equal keys give the position
// "a, then the inverse of b", which b followed by the inverse of a solves.
#include <cstring>

#include "solver/solve_map.h"
#include "tables/search_parts.h"

namespace kq7t {

namespace {

// Fewest moves that bring a corner from one code to another.
struct corner_dist {
  uint8_t d[n_codes][n_codes];
  corner_dist() {
    const piece_moves& t = moves();
    for (int a = 0; a < n_codes; ++a) {
      for (int b = 0; b < n_codes; ++b) d[a][b] = unreached;
      d[a][a] = 0;
      for (int k = 0; k < 8; ++k)
        for (int b = 0; b < n_codes; ++b)
          if (d[a][b] == k)
            for (int m = 0; m < n_moves; ++m)
              if (d[a][t.corner[m][b]] == unreached) d[a][t.corner[m][b]] = static_cast<uint8_t>(k + 1);
    }
  }
};

}  // namespace

corner_reach::corner_reach(int parts, int part) {
  static const corner_dist cd;
  for (int c = 0; c < n_codes; ++c) {
    need[c] = unreached;
    for (int x = 0; x < n_codes; ++x)
      if (part_of(x, parts) == part) need[c] = std::min(need[c], cd.d[c][x]);
    in_part[c] = part_of(c, parts) == part;
  }
}

pair_solver::pair_solver(int stage) : s_(stage) {
  for (int k = sm.cn[s_ + 1]; k < sm.cn[s_]; ++k) cs_[nc_++] = k;
  for (int k = sm.en[s_ + 1]; k < sm.en[s_]; ++k) es_[ne_++] = k;
  home_rank_ = rank_of(s_, home_state());
}

void offer(int stage, join_state& st, int r, int n, const uint8_t* w) {
  keep_if_better(stage, st.best[r], n, w);
  if (stage == 3 && n > 0 && w[0] / 3 == 2) keep_if_better(stage, st.best2[r], n, w);
}

void merge_into(int stage, join_state& to, const join_state& from) {
  for (size_t r = 0; r < to.best.size(); ++r) {
    const solution& b = from.best[r];
    if (b.n != no_solution && better(stage, b.n, b.mv, to.best[r])) to.best[r] = b;
    if (stage == 3) {
      const solution& c = from.best2[r];
      if (c.n != no_solution && better(stage, c.n, c.mv, to.best2[r])) to.best2[r] = c;
    }
  }
}

// ------------------------------------------------------- stages 1 and 2

namespace {

struct join_params {
  int stage;
  int min_len, max_len;  // lengths of the sequences stored
  int parts;             // partitions by the code of the corner of slot 7
  int b_skip_faces;      // b never starts with a turn of these faces (bit mask)
};

// Depth-first enumeration of canonical sequences that end with the corner
// of slot 7 in one partition.
class enumerator {
 public:
  enumerator(const join_params& jp, int part, std::vector<entry>& out)
      : jp_(jp), out_(out), reach_(jp.parts, part) {
    nc_ = 8 - sm.cn[jp.stage];
    ne_ = 12 - sm.en[jp.stage];
    for (int i = 0; i < nc_; ++i) c_[0][i] = static_cast<uint8_t>(3 * (7 - i) + 2);
    for (int i = 0; i < ne_; ++i) e_[0][i] = static_cast<uint8_t>(2 * (11 - i) + 1);
  }

  void run() { rec(0, -1, 0); }

 private:
  void emit(int depth, uint64_t seq) {
    uint64_t key = 0;
    for (int i = 0; i < nc_; ++i) key = key << 5 | c_[depth][i];
    for (int i = 0; i < ne_; ++i) key = key << 5 | e_[depth][i];
    out_.push_back({key, seq | static_cast<uint64_t>(depth) << 60});
  }

  void rec(int depth, int pf, uint64_t seq) {
    if (depth >= jp_.min_len && reach_.in_part[c_[depth][0]]) emit(depth, seq);
    if (depth == jp_.max_len) return;
    const piece_moves& t = moves();
    int left = jp_.max_len - depth - 1;
    for (int m = 0; m < n_moves; ++m) {
      if (!may_follow(pf, m)) continue;
      uint8_t c0 = t.corner[m][c_[depth][0]];
      if (reach_.need[c0] > left) continue;
      c_[depth + 1][0] = c0;
      for (int i = 1; i < nc_; ++i) c_[depth + 1][i] = t.corner[m][c_[depth][i]];
      for (int i = 0; i < ne_; ++i) e_[depth + 1][i] = t.edge[m][e_[depth][i]];
      rec(depth + 1, m / 3, seq | static_cast<uint64_t>(m) << (5 * depth));
    }
  }

  const join_params& jp_;
  std::vector<entry>& out_;
  const corner_reach reach_;
  int nc_, ne_;
  uint8_t c_[13][4];
  uint8_t e_[13][8];
};

// Pairs of sequences with equal keys within one partition.
void join_part(const join_params& jp, int part, join_state& st) {
  std::vector<entry> es;
  enumerator(jp, part, es).run();
  std::sort(es.begin(), es.end(), [](const entry& x, const entry& y) {
    return x.key != y.key ? x.key < y.key : x.seq < y.seq;
  });
  pair_solver ps(jp.stage);
  uint8_t w[24];
  size_t i = 0;
  while (i < es.size()) {
    size_t j = i + 1;
    while (j < es.size() && es[j].key == es[i].key) ++j;
    for (size_t x = i; x < j; ++x) {
      if (seq_len(es[x].seq) > 0 && (jp.b_skip_faces >> (seq_move(es[x].seq, 0) / 3) & 1)) continue;
      for (size_t y = i; y < j; ++y) {
        if (x == y) continue;
        int n;
        int r = ps.candidate(es[x].seq, es[y].seq, st, nullptr, w, n);
        if (r >= 0) offer(jp.stage, st, r, n, w);
      }
    }
    i = j;
  }
}

// Adds the lists that start with a turn y of a face in the mask: y followed
// by the list of the position "the position, then y", which keeps the
// earlier stages home when y leaves them alone. Positions are taken in order
// of length, so every list used is final.
void add_prefix_turns(int stage, std::vector<solution>& best, int mask) {
  int home = rank_of(stage, home_state());
  best[home].n = 0;
  uint8_t w[20];
  for (int len = 0; len < 17; ++len) {
    std::vector<int> level;
    for (size_t r = 0; r < best.size(); ++r)
      if (best[r].n == len) level.push_back(static_cast<int>(r));
    for (int r : level) {
      piece_state v = position_solved_by(best[r].n, best[r].mv);
      for (int y = 0; y < n_moves; ++y) {
        if (!(mask >> (y / 3) & 1)) continue;
        piece_state u = v;
        apply(u, inverse_move(y));
        w[0] = static_cast<uint8_t>(y);
        std::memcpy(w + 1, best[r].mv, best[r].n);
        int n = best[r].n + 1;
        if (!normalize(n, w)) continue;
        int ru = rank_of(stage, u);
        if (ru != home) keep_if_better(stage, best[ru], n, w);
      }
    }
  }
  best[home] = solution();
}

struct no_scratch {};

}  // namespace

std::vector<solution> solve_stage12(int stage, const search_options& opt, progress& prog) {
  join_state st;
  st.best.assign(rank_size(stage), solution());
  // Faces 0, 3 and 5 leave the stage 0 block home, face 0 also the stage 1
  // block; lists that start with them come from the prefix pass, which
  // keeps the groups of equal keys small.
  int skip = stage == 1 ? 1 << 0 | 1 << 3 | 1 << 5 : 1 << 0;
  join_params jp{stage, 0, stage == 1 ? 5 : 6, 4, skip};
  prog.total = jp.parts;
  run_parts<no_scratch>(stage, jp.parts, opt, st, prog,
                        [&](int part, join_state& local, no_scratch&) { join_part(jp, part, local); });
  add_prefix_turns(stage, st.best, skip);
  int home = rank_of(stage, home_state());
  st.best[home] = solution();
  return st.best;
}

}  // namespace kq7t
