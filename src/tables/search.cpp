#include "tables/search.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "cube/check.h"
#include "solver/solve_map.h"
#include "tables/pieces.h"

namespace kq7t {

namespace {

bool starts_face0(int n, const uint8_t* mv) { return n > 0 && mv[0] / 3 == 0; }

// ---------------------------------------------------------------- stage 0

constexpr int raw_size = 24 * 24 * 24 * 24;

// Stage 0's block (corner of slot 7, edges of slots 11, 10, 9) as one number.
inline int raw_id(int c, int e1, int e2, int e3) { return ((c * 24 + e1) * 24 + e2) * 24 + e3; }

// Fewest moves that bring the stage 0 block home, for every arrangement of
// its four pieces: breadth-first search from home.
std::vector<uint8_t> block_dist() {
  const piece_moves& t = moves();
  std::vector<uint8_t> dist(raw_size, 255);
  std::vector<int> layer, next;
  int home = raw_id(3 * 7 + 2, 2 * 11 + 1, 2 * 10 + 1, 2 * 9 + 1);
  dist[home] = 0;
  layer.push_back(home);
  for (int d = 0; !layer.empty(); ++d) {
    next.clear();
    for (int x : layer) {
      int c = x / 13824, e1 = x / 576 % 24, e2 = x / 24 % 24, e3 = x % 24;
      for (int m = 0; m < n_moves; ++m) {
        int y = raw_id(t.corner[m][c], t.edge[m][e1], t.edge[m][e2], t.edge[m][e3]);
        if (dist[y] != 255) continue;
        dist[y] = static_cast<uint8_t>(d + 1);
        next.push_back(y);
      }
    }
    layer.swap(next);
  }
  return dist;
}

// Depth-first search in move order along moves that lower the distance by
// one: the first list found is the lexicographically first canonical
// shortest one (a dead end of the canonical order only sends it back).
bool first_path(const std::vector<uint8_t>& dist, int x, int left, int pf, uint8_t* out) {
  if (left == 0) return true;
  const piece_moves& t = moves();
  int c = x / 13824, e1 = x / 576 % 24, e2 = x / 24 % 24, e3 = x % 24;
  for (int m = 0; m < n_moves; ++m) {
    if (!may_follow(pf, m)) continue;
    int y = raw_id(t.corner[m][c], t.edge[m][e1], t.edge[m][e2], t.edge[m][e3]);
    if (dist[y] != left - 1) continue;
    out[0] = static_cast<uint8_t>(m);
    if (first_path(dist, y, left - 1, m / 3, out + 1)) return true;
  }
  return false;
}

std::vector<solution> solve_stage0(const search_options& opt, progress& prog) {
  std::vector<uint8_t> dist = block_dist();
  std::vector<int> todo;
  for (int x = 0; x < raw_size; ++x)
    if (dist[x] != 255 && dist[x] != 0) todo.push_back(x);
  prog.total = static_cast<long long>(todo.size());
  std::vector<solution> out(rank_size(0));
  int n = std::max(1, opt.threads);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(256)) < todo.size();) {
      for (size_t k = i; k < std::min(todo.size(), i + 256); ++k) {
        int x = todo[k];
        solution s;
        s.n = dist[x];
        bool found = first_path(dist, x, s.n, -1, s.mv);
        KQ7_ASSERT(found);
        piece_state p = home_state();
        p.c[7] = static_cast<uint8_t>(x / 13824);
        p.e[11] = static_cast<uint8_t>(x / 576 % 24);
        p.e[10] = static_cast<uint8_t>(x / 24 % 24);
        p.e[9] = static_cast<uint8_t>(x % 24);
        // Each position is written by the one worker that took it.
        out[rank_of(0, p)] = s;
      }
      prog.done += 256;
    }
  };
  std::vector<std::thread> th;
  for (int k = 1; k < n; ++k) th.emplace_back(work);
  work();
  for (auto& t : th) t.join();
  return out;
}

// ------------------------------------------------------- stages 1 and 2

// One canonical sequence with the locations of the earlier stages' pieces
// after it (the key), 5 bits per piece. The moves are 5 bits each from bit 0,
// the length in bits 60 to 63.
struct entry {
  uint64_t key;
  uint64_t seq;
};

inline int seq_len(uint64_t q) { return static_cast<int>(q >> 60); }
inline int seq_move(uint64_t q, int i) { return static_cast<int>((q >> (5 * i)) & 31); }

struct join_params {
  int stage;
  int min_len, max_len;  // lengths of the sequences stored
  int parts;             // partitions by the code of the corner of slot 7
  int b_skip_faces;      // b never starts with a turn of these faces (bit mask)
};

// Fewest moves that bring a corner from one code to another.
struct corner_dist {
  uint8_t d[24][24];
  corner_dist() {
    const piece_moves& t = moves();
    for (int a = 0; a < 24; ++a) {
      for (int b = 0; b < 24; ++b) d[a][b] = 255;
      d[a][a] = 0;
      for (int k = 0; k < 8; ++k)
        for (int b = 0; b < 24; ++b)
          if (d[a][b] == k)
            for (int m = 0; m < n_moves; ++m)
              if (d[a][t.corner[m][b]] == 255) d[a][t.corner[m][b]] = static_cast<uint8_t>(k + 1);
    }
  }
};

int part_of(int code, int parts) { return code * parts / 24; }

// Depth-first enumeration of canonical sequences that end with the corner
// of slot 7 in one partition.
class enumerator {
 public:
  enumerator(const join_params& jp, int part, std::vector<entry>& out) : jp_(jp), out_(out) {
    static const corner_dist cd;
    for (int c = 0; c < 24; ++c) {
      need_[c] = 255;
      for (int x = 0; x < 24; ++x)
        if (part_of(x, jp.parts) == part) need_[c] = std::min(need_[c], cd.d[c][x]);
      in_part_[c] = part_of(c, jp.parts) == part;
    }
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
    if (depth >= jp_.min_len && in_part_[c_[depth][0]]) emit(depth, seq);
    if (depth == jp_.max_len) return;
    const piece_moves& t = moves();
    int left = jp_.max_len - depth - 1;
    for (int m = 0; m < n_moves; ++m) {
      if (!may_follow(pf, m)) continue;
      uint8_t c0 = t.corner[m][c_[depth][0]];
      if (need_[c0] > left) continue;
      c_[depth + 1][0] = c0;
      for (int i = 1; i < nc_; ++i) c_[depth + 1][i] = t.corner[m][c_[depth][i]];
      for (int i = 0; i < ne_; ++i) e_[depth + 1][i] = t.edge[m][e_[depth][i]];
      rec(depth + 1, m / 3, seq | static_cast<uint64_t>(m) << (5 * depth));
    }
  }

  const join_params& jp_;
  std::vector<entry>& out_;
  uint8_t need_[24];
  bool in_part_[24];
  int nc_, ne_;
  uint8_t c_[13][4];
  uint8_t e_[13][8];
};

// The position that "a, then the inverse of b" reaches, as a rank, and the
// move list b followed by the inverse of a that solves it.
class pair_solver {
 public:
  explicit pair_solver(int stage) : s_(stage) {
    for (int k = sm.cn[s_ + 1]; k < sm.cn[s_]; ++k) cs_[nc_++] = k;
    for (int k = sm.en[s_ + 1]; k < sm.en[s_]; ++k) es_[ne_++] = k;
    home_rank_ = rank_of(s_, home_state());
  }

  int home_rank() const { return home_rank_; }

  // Builds w = b, inverse(a) and returns the rank of the position it solves.
  int position(uint64_t b, uint64_t a, uint8_t* w, int& n) {
    int lb = seq_len(b), la = seq_len(a);
    n = lb + la;
    for (int i = 0; i < lb; ++i) w[i] = static_cast<uint8_t>(seq_move(b, i));
    for (int i = 0; i < la; ++i) w[lb + i] = static_cast<uint8_t>(inverse_move(seq_move(a, la - 1 - i)));
    const piece_moves& t = moves();
    piece_state p = home_state();
    for (int k = n - 1; k >= 0; --k) {
      int m = inverse_move(w[k]);
      for (int i = 0; i < nc_; ++i) p.c[cs_[i]] = t.corner[m][p.c[cs_[i]]];
      for (int i = 0; i < ne_; ++i) p.e[es_[i]] = t.edge[m][p.e[es_[i]]];
    }
    return rank_of(s_, p);
  }

 private:
  int s_;
  int cs_[3], es_[3];
  int nc_ = 0, ne_ = 0;
  int home_rank_;
};

struct join_state {
  std::vector<solution> best;   // per rank
  std::vector<solution> best2;  // stage 3: best whose first move turns face 2
};

void offer(int stage, join_state& st, int r, int n, const uint8_t* w) {
  if (better(stage, n, w, st.best[r])) {
    st.best[r].n = static_cast<uint8_t>(n);
    std::memcpy(st.best[r].mv, w, n);
  }
  if (stage == 3 && n > 0 && w[0] / 3 == 2 && better(stage, n, w, st.best2[r])) {
    st.best2[r].n = static_cast<uint8_t>(n);
    std::memcpy(st.best2[r].mv, w, n);
  }
}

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
      int lb = seq_len(es[x].seq);
      if (lb > 0 && (jp.b_skip_faces >> (seq_move(es[x].seq, 0) / 3) & 1)) continue;
      for (size_t y = i; y < j; ++y) {
        if (x == y) continue;
        int la = seq_len(es[y].seq);
        if (la > lb || la + 1 < lb) continue;
        int n;
        int r = ps.position(es[x].seq, es[y].seq, w, n);
        if (r == ps.home_rank()) continue;
        if (st.best[r].n != 255 && n > st.best[r].n) continue;
        if (!normalize(n, w)) continue;
        offer(jp.stage, st, r, n, w);
      }
    }
    i = j;
  }
}

void merge_into(int stage, join_state& to, const join_state& from) {
  for (size_t r = 0; r < to.best.size(); ++r) {
    const solution& b = from.best[r];
    if (b.n != 255 && better(stage, b.n, b.mv, to.best[r])) to.best[r] = b;
    if (stage == 3) {
      const solution& c = from.best2[r];
      if (c.n != 255 && better(stage, c.n, c.mv, to.best2[r])) to.best2[r] = c;
    }
  }
}

// Runs the partitions on the worker threads; every thread keeps its own
// best lists, merged afterwards, so the result does not depend on which
// thread took which partition.
void run_join(const join_params& jp, const search_options& opt, join_state& st, progress& prog) {
  int n = std::max(1, std::min(opt.threads, jp.parts));
  std::vector<join_state> local(n);
  for (auto& l : local) {
    l.best = st.best;
    l.best2 = st.best2;
  }
  std::atomic<int> next{0};
  auto work = [&](int k) {
    for (int p; (p = next++) < jp.parts;) {
      join_part(jp, p, local[k]);
      ++prog.done;
    }
  };
  std::vector<std::thread> th;
  for (int k = 1; k < n; ++k) th.emplace_back(work, k);
  work(0);
  for (auto& t : th) t.join();
  for (auto& l : local) merge_into(jp.stage, st, l);
}

// ------------------------------------------------- stage 3, with symmetry

// Is the first axis run (one move, or two on one axis, higher face first)
// the least of its images under the eight symmetries? Every sequence has an
// image whose first run is, so the b halves can be limited to those.
struct first_run_table {
  bool one[n_moves];
  bool two[n_moves][n_moves];
  first_run_table() {
    for (int m = 0; m < n_moves; ++m) {
      one[m] = true;
      for (int k = 0; k < n_syms; ++k)
        if (sym_move(k, m) < m) one[m] = false;
      for (int m2 = 0; m2 < n_moves; ++m2) {
        two[m][m2] = true;
        for (int k = 0; k < n_syms; ++k) {
          uint8_t x[2] = {static_cast<uint8_t>(sym_move(k, m)), static_cast<uint8_t>(sym_move(k, m2))};
          if (face_axis(m / 3) != face_axis(m2 / 3) || !normalize(2, x)) continue;
          if (x[0] < m || (x[0] == m && x[1] < m2)) two[m][m2] = false;
        }
      }
    }
  }
};

const first_run_table& first_runs() {
  static const first_run_table t;
  return t;
}

struct sym_join_params {
  int a_min, a_max;  // lengths of the a halves
  int b_min, b_max;  // lengths of the b halves
  int parts;         // partitions by the code of the corner of slot 7
};

// The key bits that a piece contributes after a move, by its code before:
// corners of slots 7 to 4 and edges of slots 11 to 4, first piece highest.
struct key_parts {
  uint64_t c[n_moves][4][24];
  uint64_t e[n_moves][8][24];
  static const key_parts& get() {
    static const key_parts k;
    return k;
  }
  key_parts() {
    const piece_moves& t = moves();
    for (int m = 0; m < n_moves; ++m)
      for (int x = 0; x < 24; ++x) {
        for (int i = 0; i < 4; ++i) c[m][i][x] = static_cast<uint64_t>(t.corner[m][x]) << (55 - 5 * i);
        for (int i = 0; i < 8; ++i) e[m][i][x] = static_cast<uint64_t>(t.edge[m][x]) << (35 - 5 * i);
      }
  }
};

// Depth-first enumeration of U-free canonical sequences (the first axis run
// leaves face 0 alone) of stage 3 that end with the corner of slot 7 in one
// partition; each one goes to the sink with its key. With least_first, only
// sequences whose first run is the least of its images.
template <class Sink>
class sym_enumerator {
 public:
  sym_enumerator(int min_len, int max_len, int parts, int part, bool least_first, Sink& sink)
      : min_(min_len), max_(max_len), least_(least_first), sink_(sink) {
    static const corner_dist cd;
    for (int c = 0; c < 24; ++c) {
      need_[c] = 255;
      for (int x = 0; x < 24; ++x)
        if (part_of(x, parts) == part) need_[c] = std::min(need_[c], cd.d[c][x]);
      in_part_[c] = part_of(c, parts) == part;
    }
    for (int i = 0; i < 4; ++i) c_[0][i] = static_cast<uint8_t>(3 * (7 - i) + 2);
    for (int i = 0; i < 8; ++i) e_[0][i] = static_cast<uint8_t>(2 * (11 - i) + 1);
    // For every corner code and number of moves left after the next one,
    // the moves after which the corner can still reach the partition.
    const piece_moves& t = moves();
    for (int left = 0; left < 10; ++left)
      for (int c = 0; c < 24; ++c) {
        int k = 0;
        for (int m = 0; m < n_moves; ++m)
          if (need_[t.corner[m][c]] <= left) ok_[left][c][k++] = static_cast<uint8_t>(m);
        n_ok_[left][c] = static_cast<uint8_t>(k);
      }
  }

  void run() { rec(0, -1, 0); }

 private:
  void rec(int depth, int pf, uint64_t seq) {
    if (depth >= min_ && in_part_[c_[depth][0]] && (!least_ || depth != 1 || runs_.one[seq & 31])) {
      uint64_t key = 0;
      for (int i = 0; i < 4; ++i) key = key << 5 | c_[depth][i];
      for (int i = 0; i < 8; ++i) key = key << 5 | e_[depth][i];
      sink_(key, seq | static_cast<uint64_t>(depth) << 60);
    }
    if (depth == max_) return;
    const piece_moves& t = moves();
    int left = max_ - depth - 1;
    int cur = c_[depth][0];
    const uint8_t* list = ok_[left][cur];
    if (left == 0 && depth >= 2) {
      // The last move: every move on the list ends in the partition; the
      // key is built straight from the codes before it.
      const key_parts& kp = key_parts::get();
      for (int k = 0, nk = n_ok_[0][cur]; k < nk; ++k) {
        int m = list[k];
        if (!may_follow(pf, m)) continue;
        uint64_t key = 0;
        for (int i = 0; i < 4; ++i) key |= kp.c[m][i][c_[depth][i]];
        for (int i = 0; i < 8; ++i) key |= kp.e[m][i][e_[depth][i]];
        sink_(key, seq | static_cast<uint64_t>(m) << (5 * depth) | static_cast<uint64_t>(depth + 1) << 60);
      }
      return;
    }
    for (int k = 0, nk = n_ok_[left][cur]; k < nk; ++k) {
      int m = list[k];
      if (!may_follow(pf, m)) continue;
      if (m / 3 == 0 && (depth == 0 || (depth == 1 && pf == 2))) continue;
      if (least_ && depth == 1) {
        int m1 = static_cast<int>(seq & 31);
        if (face_axis(m / 3) == face_axis(pf) ? !runs_.two[m1][m] : !runs_.one[m1]) continue;
      }
      c_[depth + 1][0] = t.corner[m][cur];
      for (int i = 1; i < 4; ++i) c_[depth + 1][i] = t.corner[m][c_[depth][i]];
      for (int i = 0; i < 8; ++i) e_[depth + 1][i] = t.edge[m][e_[depth][i]];
      rec(depth + 1, m / 3, seq | static_cast<uint64_t>(m) << (5 * depth));
    }
  }

  const first_run_table& runs_ = first_runs();
  int min_, max_;
  bool least_;
  Sink& sink_;
  uint8_t need_[24];
  bool in_part_[24];
  uint8_t ok_[10][24][n_moves];
  uint8_t n_ok_[10][24];
  uint8_t c_[10][4];
  uint8_t e_[10][8];
};

inline uint64_t key_hash(uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }

// Least significant digit first, 15 bits a pass over the 60 key bits; equal
// keys keep the enumeration order, so the result is the same on every run.
// A digit that all keys share (the partition's corner code) costs no pass.
void sort_by_key(std::vector<entry>& v, std::vector<entry>& tmp) {
  constexpr int digit = 15;
  constexpr uint64_t mask = (uint64_t(1) << digit) - 1;
  tmp.resize(v.size());
  std::vector<size_t> count(mask + 2);
  for (int shift = 0; shift < 60; shift += digit) {
    std::fill(count.begin(), count.end(), 0);
    for (const entry& e : v) ++count[((e.key >> shift) & mask) + 1];
    if (v.empty() || count[((v[0].key >> shift) & mask) + 1] == v.size()) continue;
    for (uint64_t d = 0; d <= mask; ++d) count[d + 1] += count[d];
    for (const entry& e : v) tmp[count[(e.key >> shift) & mask]++] = e;
    v.swap(tmp);
  }
}

// Offers w for its position and for the images of both under the eight
// symmetries.
void offer_images(join_state& st, const uint8_t* w, int n, const std::vector<uint8_t>* skip) {
  uint8_t x[20];
  for (int k = 0; k < n_syms; ++k) {
    for (int i = 0; i < n; ++i) x[i] = static_cast<uint8_t>(sym_move(k, w[i]));
    if (!normalize(n, x)) continue;
    int r = rank_of(3, position_solved_by(n, x));
    if (skip && (*skip)[r]) continue;
    offer(3, st, r, n, x);
  }
}

// Working memory of one thread, kept from partition to partition.
struct join_buffers {
  std::vector<entry> bs, as, tmp;
  std::vector<uint64_t> map;
};

// One partition: the b halves (least first runs) are stored and sorted, a
// bit map of their keys filters the a halves, and the pairs with equal keys
// are met by merging the two sorted lists.
void sym_join_part(const sym_join_params& jp, int part, const std::vector<uint8_t>* skip, join_state& st,
                   join_buffers& buf, progress& prog) {
  std::vector<entry>& bs = buf.bs;
  std::vector<entry>& as = buf.as;
  bs.clear();
  as.clear();
  using clk = std::chrono::steady_clock;
  auto t0 = clk::now();
  auto lap = [&](std::atomic<long long>& into) {
    auto t = clk::now();
    into += std::chrono::duration_cast<std::chrono::microseconds>(t - t0).count();
    t0 = t;
  };
  auto keep = [&](uint64_t key, uint64_t seq) { bs.push_back({key, seq}); };
  sym_enumerator<decltype(keep)>(jp.b_min, jp.b_max, jp.parts, part, true, keep).run();
  lap(prog.us_enumerate);
  sort_by_key(bs, buf.tmp);
  lap(prog.us_sort);
  // At least eight bits per key: about one a half in nine without a
  // partner passes the filter.
  int bits = 20;
  while ((size_t(1) << bits) < 8 * bs.size()) ++bits;
  std::vector<uint64_t>& map = buf.map;
  map.assign((size_t(1) << bits) / 64, 0);
  for (const entry& e : bs) {
    uint64_t h = key_hash(e.key) >> (64 - bits);
    map[h >> 6] |= uint64_t(1) << (h & 63);
  }
  // The bit map is far larger than the caches: every probe is fetched
  // ahead and tested a few sequences later.
  constexpr int ahead = 16;
  entry ring[ahead];
  uint64_t ring_h[ahead];
  unsigned filled = 0;
  auto test = [&](unsigned k) {
    uint64_t h = ring_h[k];
    if (map[h >> 6] >> (h & 63) & 1) as.push_back(ring[k]);
  };
  // The b halves are joined among themselves below; the a side needs only
  // the other sequences.
  const first_run_table& runs = first_runs();
  auto in_b = [&](uint64_t seq) {
    int n = seq_len(seq);
    if (n < jp.b_min || n > jp.b_max) return false;
    if (n == 0) return true;
    int m1 = seq_move(seq, 0);
    if (n == 1) return runs.one[m1];
    int m2 = seq_move(seq, 1);
    return face_axis(m1 / 3) == face_axis(m2 / 3) ? runs.two[m1][m2] : runs.one[m1];
  };
  auto probe = [&](uint64_t key, uint64_t seq) {
    if (in_b(seq)) return;
    unsigned k = filled % ahead;
    if (filled >= ahead) test(k);
    uint64_t h = key_hash(key) >> (64 - bits);
    __builtin_prefetch(&map[h >> 6]);
    ring[k] = {key, seq};
    ring_h[k] = h;
    ++filled;
  };
  sym_enumerator<decltype(probe)>(jp.a_min, jp.a_max, jp.parts, part, false, probe).run();
  for (unsigned k = filled > ahead ? filled - ahead : 0; k < filled; ++k) test(k % ahead);
  lap(prog.us_enumerate);
  sort_by_key(as, buf.tmp);
  lap(prog.us_sort);

  pair_solver ps(3);
  uint8_t w[24];
  auto pair = [&](uint64_t b, uint64_t a) {
    int lb = seq_len(b), la = seq_len(a);
    if (la > lb || la + 1 < lb) return;
    int n;
    int r = ps.position(b, a, w, n);
    if (r == ps.home_rank()) return;
    if (skip && (*skip)[r]) return;
    if (st.best[r].n != 255 && n > st.best[r].n) return;
    if (!normalize(n, w)) return;
    offer_images(st, w, n, skip);
  };
  size_t j = 0;
  for (size_t i = 0; i < bs.size();) {
    size_t i2 = i;
    while (i2 < bs.size() && bs[i2].key == bs[i].key) ++i2;
    while (j < as.size() && as[j].key < bs[i].key) ++j;
    size_t j2 = j;
    while (j2 < as.size() && as[j2].key == bs[i].key) ++j2;
    for (size_t x = i; x < i2; ++x) {
      for (size_t y = i; y < i2; ++y)
        if (y != x) pair(bs[x].seq, bs[y].seq);
      for (size_t y = j; y < j2; ++y) pair(bs[x].seq, as[y].seq);
    }
    i = i2;
    j = j2;
  }
  lap(prog.us_pair);
  prog.done += 1;
}

void run_sym_join(const sym_join_params& jp, const search_options& opt, const std::vector<uint8_t>* skip,
                  join_state& st, progress& prog) {
  int n = std::max(1, std::min(opt.threads, jp.parts));
  std::vector<join_state> local(n);
  for (auto& l : local) {
    l.best = st.best;
    l.best2 = st.best2;
  }
  std::atomic<int> next{0};
  auto work = [&](int k) {
    join_buffers buf;
    for (int p; (p = next++) < jp.parts;) sym_join_part(jp, p, skip, local[k], buf, prog);
  };
  std::vector<std::thread> th;
  for (int k = 1; k < n; ++k) th.emplace_back(work, k);
  work(0);
  for (auto& t : th) t.join();
  for (auto& l : local) merge_into(3, st, l);
}

// Stage 3 joins only sequences whose first and last axis runs leave face 0
// alone. A shortest list that starts with a turn U of face 0 and ends with a
// turn V of face 0 is U, w, V with w such a list for the position "V, the
// position, U"; this pass adds those lists.
void add_face0_ends(join_state& st, std::vector<solution>& out) {
  out = st.best;
  int home = rank_of(3, home_state());
  uint8_t w[20];
  for (size_t r = 0; r < st.best.size(); ++r) {
    for (int which = 0; which < 2; ++which) {
      const solution& mid = which == 0 ? st.best[r] : st.best2[r];
      if (mid.n == 255) continue;
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
          if (i == 0 && j == 0) continue;
          int n = 0;
          if (mid.n == 0) {
            int q = (i + j) % 4;
            if (q == 0) continue;
            w[n++] = static_cast<uint8_t>(q - 1);
          } else {
            if (i) w[n++] = static_cast<uint8_t>(i - 1);
            std::memcpy(w + n, mid.mv, mid.n);
            n += mid.n;
            if (j) w[n++] = static_cast<uint8_t>(j - 1);
          }
          if (!normalize(n, w)) continue;
          int u = rank_of(3, position_solved_by(n, w));
          if (u == home) continue;
          if (better(3, n, w, out[u])) {
            out[u].n = static_cast<uint8_t>(n);
            std::memcpy(out[u].mv, w, n);
          }
        }
      }
    }
  }
  out[home] = solution();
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
        if (ru != home && better(stage, n, w, best[ru])) {
          best[ru].n = static_cast<uint8_t>(n);
          std::memcpy(best[ru].mv, w, n);
        }
      }
    }
  }
  best[home] = solution();
}

}  // namespace

bool better(int stage, int n, const uint8_t* mv, const solution& cur) {
  if (cur.n == 255) return true;
  if (n != cur.n) return n < cur.n;
  if (stage == 3) {
    bool a = starts_face0(n, mv), b = starts_face0(cur.n, cur.mv);
    if (a != b) return b;
  }
  return std::memcmp(mv, cur.mv, n) < 0;
}

std::vector<solution> solve_stage(int stage, const search_options& opt, progress& prog) {
  KQ7_ASSERT(0 <= stage && stage < 4);
  if (stage == 0) return solve_stage0(opt, prog);
  join_state st;
  st.best.assign(rank_size(stage), solution());
  if (stage == 3) st.best2.assign(rank_size(stage), solution());
  if (stage < 3) {
    // Faces 0, 3 and 5 leave the stage 0 block home, face 0 also the stage 1
    // block; lists that start with them come from the prefix pass, which
    // keeps the groups of equal keys small.
    int skip = stage == 1 ? 1 << 0 | 1 << 3 | 1 << 5 : 1 << 0;
    join_params jp{stage, 0, stage == 1 ? 5 : 6, 4, skip};
    prog.total = jp.parts;
    run_join(jp, opt, st, prog);
    add_prefix_turns(stage, st.best, skip);
    int home = rank_of(stage, home_state());
    st.best[home] = solution();
    return st.best;
  }
  // Lists of up to 14 moves: halves of up to 7 moves.
  sym_join_params a{0, 7, 0, 7, 4};
  // Lists of 15 and 16 moves: an 8-move half with a 7- or 8-move half, for
  // the positions that the first join left open.
  sym_join_params b{7, 8, 8, 8, 24};
  prog.total = a.parts + b.parts;
  st.best[rank_of(3, home_state())].n = 0;
  run_sym_join(a, opt, nullptr, st, prog);
  std::vector<uint8_t> found(st.best.size());
  for (size_t r = 0; r < st.best.size(); ++r) found[r] = st.best[r].n != 255;
  run_sym_join(b, opt, &found, st, prog);
  std::vector<solution> out;
  add_face0_ends(st, out);
  return out;
}

}  // namespace kq7t
