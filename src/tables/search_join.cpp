// The join of half sequences: its parts common to stages 1 to 3, and stages
// 1 and 2. Two canonical sequences a and b with equal keys give the position
// "a, then the inverse of b", which b followed by the inverse of a solves.
#include <cstring>

#include "cube/check.h"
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

// The stage's own pieces: their slots, and their codes after a half packed
// into the unused bits 32 to 51 of its sequence (5 bits each; moves take at
// most 30 bits).
struct own_pieces {
  int nc = 0, ne = 0;
  int cs[2], es[3];  // slots, highest first
  explicit own_pieces(int stage) {
    for (int k = sm.cn[stage] - 1; k >= sm.cn[stage + 1]; --k) cs[nc++] = k;
    for (int k = sm.en[stage] - 1; k >= sm.en[stage + 1]; --k) es[ne++] = k;
    KQ7_ASSERT(nc <= 2 && ne <= 3);
  }
  static constexpr int shift = 32;
};

// Depth-first enumeration of canonical sequences that end with the corner
// of slot 7 in one partition. It follows the earlier stages' pieces (the
// key) and the stage's own pieces, which come next in slot order.
class enumerator {
 public:
  enumerator(const join_params& jp, int part, std::vector<entry>& out)
      : jp_(jp), out_(out), reach_(jp.parts, part), own_(jp.stage) {
    nc_ = 8 - sm.cn[jp.stage];
    ne_ = 12 - sm.en[jp.stage];
    for (int i = 0; i < nc_ + own_.nc; ++i) c_[0][i] = static_cast<uint8_t>(3 * (7 - i) + 2);
    for (int i = 0; i < ne_ + own_.ne; ++i) e_[0][i] = static_cast<uint8_t>(2 * (11 - i) + 1);
  }

  void run() { rec(0, -1, 0); }

 private:
  void emit(int depth, uint64_t seq) {
    uint64_t key = 0, own = 0;
    for (int i = 0; i < nc_; ++i) key = key << 5 | c_[depth][i];
    for (int i = 0; i < ne_; ++i) key = key << 5 | e_[depth][i];
    for (int i = 0; i < own_.nc; ++i) own = own << 5 | c_[depth][nc_ + i];
    for (int i = 0; i < own_.ne; ++i) own = own << 5 | e_[depth][ne_ + i];
    out_.push_back({key, seq | own << own_pieces::shift | static_cast<uint64_t>(depth) << 60});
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
      for (int i = 1; i < nc_ + own_.nc; ++i) c_[depth + 1][i] = t.corner[m][c_[depth][i]];
      for (int i = 0; i < ne_ + own_.ne; ++i) e_[depth + 1][i] = t.edge[m][e_[depth][i]];
      rec(depth + 1, m / 3, seq | static_cast<uint64_t>(m) << (5 * depth));
    }
  }

  const join_params& jp_;
  std::vector<entry>& out_;
  const corner_reach reach_;
  const own_pieces own_;
  int nc_, ne_;
  uint8_t c_[13][4];
  uint8_t e_[13][8];
};

// Where the inverse of a half brings a piece from each code: the position
// "a, then the inverse of b" has the stage's pieces where b's map brings
// them from their codes after a.
struct inverse_map {
  uint8_t c[n_codes], e[n_codes];
  explicit inverse_map(uint64_t q) {
    const piece_moves& t = moves();
    for (int x = 0; x < n_codes; ++x) c[x] = e[x] = static_cast<uint8_t>(x);
    for (int k = seq_len(q) - 1; k >= 0; --k) {
      int m = inverse_move(seq_move(q, k));
      for (int x = 0; x < n_codes; ++x) {
        c[x] = t.corner[m][c[x]];
        e[x] = t.edge[m][e[x]];
      }
    }
  }
};

// The rank of the position "a, then the inverse of b", from a's own codes
// and b's inverse map.
int pair_rank(int stage, const own_pieces& own, uint64_t a, const inverse_map& b, piece_state& p) {
  uint64_t codes = a >> own_pieces::shift;
  for (int i = own.ne - 1; i >= 0; --i, codes >>= 5) p.e[own.es[i]] = b.e[codes & 31];
  for (int i = own.nc - 1; i >= 0; --i, codes >>= 5) p.c[own.cs[i]] = b.c[codes & 31];
  return rank_of(stage, p);
}

// The list b followed by the inverse of a, in canonical form; false when
// it has a run that turns one face twice.
bool pair_list(uint64_t b, uint64_t a, uint8_t* w, int& n) {
  int lb = seq_len(b), la = seq_len(a);
  n = lb + la;
  for (int i = 0; i < lb; ++i) w[i] = static_cast<uint8_t>(seq_move(b, i));
  for (int i = 0; i < la; ++i) w[lb + i] = static_cast<uint8_t>(inverse_move(seq_move(a, la - 1 - i)));
  return normalize(n, w);
}

// Pairs of sequences with equal keys within one partition: every b (the
// longer, by at most one move) with every a, for the positions whose best
// known list is not shorter.
void join_part(const join_params& jp, int part, join_state& st) {
  std::vector<entry> es;
  enumerator(jp, part, es).run();
  std::sort(es.begin(), es.end(), [](const entry& x, const entry& y) {
    return x.key != y.key ? x.key < y.key : x.seq < y.seq;
  });
  const own_pieces own(jp.stage);
  const int home = rank_of(jp.stage, home_state());
  piece_state p = home_state();
  uint8_t w[24];
  for (size_t i = 0, j; i < es.size(); i = j) {
    for (j = i + 1; j < es.size() && es[j].key == es[i].key;) ++j;
    if (j - i < 2) continue;
    for (size_t x = i; x < j; ++x) {
      uint64_t b = es[x].seq;
      int lb = seq_len(b);
      if (lb > 0 && (jp.b_skip_faces >> (seq_move(b, 0) / 3) & 1)) continue;
      const inverse_map map(b);
      for (size_t y = i; y < j; ++y) {
        int la = seq_len(es[y].seq);
        if (x == y || la > lb || la + 1 < lb) continue;
        int r = pair_rank(jp.stage, own, es[y].seq, map, p);
        if (r == home || (st.best[r].n != no_solution && la + lb > st.best[r].n)) continue;
        int n;
        if (pair_list(b, es[y].seq, w, n)) offer(jp.stage, st, r, n, w);
      }
    }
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
  KQ7_ASSERT(5 * jp.max_len <= own_pieces::shift);
  prog.total = jp.parts;
  run_parts<no_scratch>(stage, jp.parts, opt, st, prog,
                        [&](int part, join_state& local, no_scratch&) { join_part(jp, part, local); });
  add_prefix_turns(stage, st.best, skip);
  int home = rank_of(stage, home_state());
  st.best[home] = solution();
  return st.best;
}

}  // namespace kq7t
