// Stage 3 by a join with symmetry: the b halves are limited to sequences
// whose first axis run is the least of its images, and every list found is
// offered for the images of its position too.
#include <chrono>
#include <cstring>

#include "tables/search_parts.h"

namespace kq7t {

namespace {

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
  uint64_t c[n_moves][4][n_codes];
  uint64_t e[n_moves][8][n_codes];
  static const key_parts& get() {
    static const key_parts k;
    return k;
  }
  key_parts() {
    const piece_moves& t = moves();
    for (int m = 0; m < n_moves; ++m)
      for (int x = 0; x < n_codes; ++x) {
        for (int i = 0; i < 4; ++i) c[m][i][x] = static_cast<uint64_t>(t.corner[m][x]) << (55 - 5 * i);
        for (int i = 0; i < 8; ++i) e[m][i][x] = static_cast<uint64_t>(t.edge[m][x]) << (35 - 5 * i);
      }
  }
};

// Depth-first enumeration of U-free canonical sequences (the first axis run
// leaves face 0 alone) of stage 3 that end with the corner of slot 7 in one
// partition; each one goes to the sink with its key. With least_first, only
// sequences whose first run is the least of its images; with canon, only
// sequences whose key is the canonical one of its orbit.
template <class Sink>
class sym_enumerator {
 public:
  sym_enumerator(int min_len, int max_len, int parts, int part, bool least_first, Sink& sink,
                 const key_canon* canon = nullptr)
      : min_(min_len), max_(max_len), least_(least_first), canon_(canon), sink_(sink), reach_(parts, part) {
    for (int i = 0; i < 4; ++i) c_[0][i] = static_cast<uint8_t>(3 * (7 - i) + 2);
    for (int i = 0; i < 8; ++i) e_[0][i] = static_cast<uint8_t>(2 * (11 - i) + 1);
    // For every corner code and number of moves left after the next one,
    // the moves after which the corner can still reach the partition.
    const piece_moves& t = moves();
    for (int left = 0; left < 10; ++left)
      for (int c = 0; c < n_codes; ++c) {
        int k = 0;
        for (int m = 0; m < n_moves; ++m)
          if (reach_.need[t.corner[m][c]] <= left) ok_[left][c][k++] = static_cast<uint8_t>(m);
        n_ok_[left][c] = static_cast<uint8_t>(k);
      }
  }

  void run() { rec(0, -1, 0); }

 private:
  void rec(int depth, int pf, uint64_t seq) {
    if (depth >= min_ && reach_.in_part[c_[depth][0]] && (!least_ || depth != 1 || runs_.one[seq & 31]) &&
        (!canon_ || canon_->canonical(canon_->corner_mask(c_[depth]), e_[depth]))) {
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
    if (left == 0 && depth >= 2 && canon_) {
      last_canonical(depth, pf, seq, list, n_ok_[0][cur]);
      return;
    }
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

  // The last move with canon: the corners' arrangement after it rules out
  // most moves before the edges are looked at.
  void last_canonical(int depth, int pf, uint64_t seq, const uint8_t* list, int nk) {
    const piece_moves& t = moves();
    const key_parts& kp = key_parts::get();
    for (int k = 0; k < nk; ++k) {
      int m = list[k];
      if (!may_follow(pf, m)) continue;
      uint8_t c[4];
      for (int i = 0; i < 4; ++i) c[i] = t.corner[m][c_[depth][i]];
      uint8_t mask = canon_->corner_mask(c);
      if (!(mask & 1)) continue;
      uint8_t e[8];
      for (int i = 0; i < 8; ++i) e[i] = t.edge[m][e_[depth][i]];
      if (!canon_->canonical(mask, e)) continue;
      uint64_t key = 0;
      for (int i = 0; i < 4; ++i) key |= kp.c[m][i][c_[depth][i]];
      for (int i = 0; i < 8; ++i) key |= kp.e[m][i][e_[depth][i]];
      sink_(key, seq | static_cast<uint64_t>(m) << (5 * depth) | static_cast<uint64_t>(depth + 1) << 60);
    }
  }

  const first_run_table& runs_ = first_runs();
  int min_, max_;
  bool least_;
  const key_canon* canon_;
  Sink& sink_;
  const corner_reach reach_;
  uint8_t ok_[10][n_codes][n_moves];
  uint8_t n_ok_[10][n_codes];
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

// Adds the time since the last lap to a progress counter.
class lap_timer {
 public:
  void operator()(std::atomic<long long>& into) {
    auto t = clk::now();
    into += std::chrono::duration_cast<std::chrono::microseconds>(t - t0_).count();
    t0_ = t;
  }

 private:
  using clk = std::chrono::steady_clock;
  clk::time_point t0_ = clk::now();
};

// Is seq one of the b halves (least first run, length in range)?
inline bool is_b_half(const sym_join_params& jp, const first_run_table& runs, uint64_t seq) {
  int n = seq_len(seq);
  if (n < jp.b_min || n > jp.b_max) return false;
  if (n == 0) return true;
  int m1 = seq_move(seq, 0);
  if (n == 1) return runs.one[m1];
  int m2 = seq_move(seq, 1);
  return face_axis(m1 / 3) == face_axis(m2 / 3) ? runs.two[m1][m2] : runs.one[m1];
}

// Step 1 of a partition: the b halves, into bs.
void store_b_halves(const sym_join_params& jp, int part, join_buffers& buf) {
  std::vector<entry>& bs = buf.bs;
  bs.clear();
  auto keep = [&](uint64_t key, uint64_t seq) { bs.push_back({key, seq}); };
  sym_enumerator<decltype(keep)>(jp.b_min, jp.b_max, jp.parts, part, true, keep).run();
}

// Step 2: the a halves whose key a bit map of the (stored) b halves' keys
// lets through, into as. The b halves are joined among themselves in step
// 3, so the a side needs only the other sequences.
void filter_a_halves(const sym_join_params& jp, int part, join_buffers& buf) {
  const std::vector<entry>& bs = buf.bs;
  std::vector<entry>& as = buf.as;
  as.clear();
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
  const first_run_table& runs = first_runs();
  auto probe = [&](uint64_t key, uint64_t seq) {
    if (is_b_half(jp, runs, seq)) return;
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
}

// Step 3: the pairs with equal keys, b with b and b with a, met by merging
// the two sorted lists.
void pair_halves(const std::vector<uint8_t>* skip, const join_buffers& buf, join_state& st) {
  const std::vector<entry>& bs = buf.bs;
  const std::vector<entry>& as = buf.as;
  pair_solver ps(3);
  uint8_t w[24];
  auto pair = [&](uint64_t b, uint64_t a) {
    int n;
    int r = ps.candidate(b, a, st, skip, w, n);
    if (r >= 0) offer_images(st, w, n, skip);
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
}

// The second join, one partition: every half whose key is canonical, sorted
// by key; each pair in a group of equal keys, both ways round.
void canon_join_part(const sym_join_params& jp, int part, const std::vector<uint8_t>* skip, join_state& st,
                     join_buffers& buf, progress& prog) {
  lap_timer lap;
  std::vector<entry>& v = buf.bs;
  v.clear();
  auto keep = [&](uint64_t key, uint64_t seq) { v.push_back({key, seq}); };
  sym_enumerator<decltype(keep)>(jp.a_min, jp.a_max, jp.parts, part, false, keep, &key_canon::get()).run();
  lap(prog.us_enumerate);
  sort_by_key(v, buf.tmp);
  lap(prog.us_sort);
  pair_solver ps(3);
  uint8_t w[24];
  for (size_t i = 0; i < v.size();) {
    size_t j = i + 1;
    while (j < v.size() && v[j].key == v[i].key) ++j;
    for (size_t x = i; x < j; ++x)
      for (size_t y = i; y < j; ++y) {
        int n;
        if (x != y && ps.candidate(v[x].seq, v[y].seq, st, skip, w, n) >= 0) offer_images(st, w, n, skip);
      }
    i = j;
  }
  lap(prog.us_pair);
}

// One partition, in three steps, each list sorted by key after its step.
void sym_join_part(const sym_join_params& jp, int part, const std::vector<uint8_t>* skip, join_state& st,
                   join_buffers& buf, progress& prog) {
  lap_timer lap;
  store_b_halves(jp, part, buf);
  lap(prog.us_enumerate);
  sort_by_key(buf.bs, buf.tmp);
  lap(prog.us_sort);
  filter_a_halves(jp, part, buf);
  lap(prog.us_enumerate);
  sort_by_key(buf.as, buf.tmp);
  lap(prog.us_sort);
  pair_halves(skip, buf, st);
  lap(prog.us_pair);
}

void run_sym_join(const sym_join_params& jp, const search_options& opt, const std::vector<uint8_t>* skip,
                  join_state& st, progress& prog) {
  run_parts<join_buffers>(3, jp.parts, opt, st, prog, [&](int part, join_state& local, join_buffers& buf) {
    sym_join_part(jp, part, skip, local, buf, prog);
  });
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
      if (mid.n == no_solution) continue;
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
          if (u != home) keep_if_better(3, out[u], n, w);
        }
      }
    }
  }
  out[home] = solution();
}

}  // namespace

std::vector<solution> solve_stage3(const search_options& opt, progress& prog) {
  join_state st;
  st.best.assign(rank_size(3), solution());
  st.best2.assign(rank_size(3), solution());
  // Lists of up to 14 moves: halves of up to 7 moves.
  sym_join_params a{0, 7, 0, 7, 4};
  // Lists of 15 and 16 moves: an 8-move half with a 7- or 8-move half, for
  // the positions that the first join left open.
  sym_join_params b{7, 8, 8, 8, 24};
  prog.total = a.parts + b.parts;
  st.best[rank_of(3, home_state())].n = 0;
  run_sym_join(a, opt, nullptr, st, prog);
  std::vector<uint8_t> found(st.best.size());
  for (size_t r = 0; r < st.best.size(); ++r) found[r] = st.best[r].n != no_solution;
  run_parts<join_buffers>(3, b.parts, opt, st, prog, [&](int part, join_state& local, join_buffers& buf) {
    canon_join_part(b, part, &found, local, buf, prog);
  });
  std::vector<solution> out;
  add_face0_ends(st, out);
  return out;
}

}  // namespace kq7t
