// Stage 3 by a join with symmetry: only halves whose key is the canonical
// one of its orbit under the eight symmetries are joined, and every list
// found is offered for the images of its position too.
#include <bit>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cube/check.h"
#include "tables/search_parts.h"

namespace kq7t {

namespace {

struct tree_node;

struct sym_join_params {
  int min_len, max_len;  // lengths of the halves
  int parts;             // partitions by the code of the corner of slot 7
  // The nodes of the tree at one depth to start from (none: the root).
  const std::vector<tree_node>* level = nullptr;
  int level_depth = 0;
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

// The moves that may follow a move on face pf (pf + 1 = 0: the first move),
// bit m for move m.
struct follow_bits {
  uint32_t after[7];
  follow_bits() {
    for (int pf = -1; pf < 6; ++pf) {
      after[pf + 1] = 0;
      for (int m = 0; m < n_moves; ++m)
        if (may_follow(pf, m)) after[pf + 1] |= 1u << m;
    }
  }
};

// May move m follow the moves so far (the last one on face pf) in a U-free
// canonical sequence: one whose first axis run leaves face 0 alone?
inline bool may_follow_u_free(int depth, int pf, int m) {
  return may_follow(pf, m) && !(m / 3 == 0 && (depth == 0 || (depth == 1 && pf == 2)));
}

// A node of the tree of U-free canonical sequences: the codes of the key's
// pieces after its moves (5 bits each).
struct tree_node {
  uint8_t c[4], e[8];
  uint32_t seq;
};

// Every node at one depth of the tree, in move order. The 8-move join
// starts each partition from this level instead of walking down to it again.
void tree_level(int depth, int pf, const tree_node& at, int want, std::vector<tree_node>& out) {
  if (depth == want) {
    out.push_back(at);
    return;
  }
  const piece_moves& t = moves();
  for (int m = 0; m < n_moves; ++m) {
    if (!may_follow_u_free(depth, pf, m)) continue;
    tree_node next;
    for (int i = 0; i < 4; ++i) next.c[i] = t.corner[m][at.c[i]];
    for (int i = 0; i < 8; ++i) next.e[i] = t.edge[m][at.e[i]];
    next.seq = at.seq | static_cast<uint32_t>(m) << (5 * depth);
    tree_level(depth + 1, m / 3, next, want, out);
  }
}

std::vector<tree_node> tree_level(int depth) {
  KQ7_ASSERT(5 * depth <= 32);
  tree_node home;
  for (int i = 0; i < 4; ++i) home.c[i] = static_cast<uint8_t>(3 * (7 - i) + 2);
  for (int i = 0; i < 8; ++i) home.e[i] = static_cast<uint8_t>(2 * (11 - i) + 1);
  home.seq = 0;
  std::vector<tree_node> out;
  tree_level(0, -1, home, depth, out);
  return out;
}

// Depth-first enumeration of U-free canonical sequences (the first axis run
// leaves face 0 alone) of stage 3 that end with the corner of slot 7 in one
// partition, and whose key is the canonical one of its orbit; each one goes
// to the sink with its key.
template <class Sink>
class sym_enumerator {
 public:
  sym_enumerator(int min_len, int max_len, int parts, int part, Sink& sink)
      : min_(min_len), max_(max_len), t_(moves()), canon_(key_canon::get()), sink_(sink), reach_(parts, part) {
    for (int i = 0; i < 4; ++i) c_[0][i] = static_cast<uint8_t>(3 * (7 - i) + 2);
    for (int i = 0; i < 8; ++i) e_[0][i] = static_cast<uint8_t>(2 * (11 - i) + 1);
    // For every corner code and number of moves left after the next one,
    // the moves after which the corner can still reach the partition.
    for (int left = 0; left < 10; ++left)
      for (int c = 0; c < n_codes; ++c) {
        int k = 0;
        ok_bits_[left][c] = 0;
        for (int m = 0; m < n_moves; ++m)
          if (reach_.need[t_.corner[m][c]] <= left) {
            ok_[left][c][k++] = static_cast<uint8_t>(m);
            ok_bits_[left][c] |= 1u << m;
          }
        n_ok_[left][c] = static_cast<uint8_t>(k);
      }
  }

  void run() { rec(0, -1, 0); }

  // The same from the nodes of one level of the tree, below which no half
  // is short enough to be emitted.
  void run_from(const std::vector<tree_node>& level, int depth) {
    KQ7_ASSERT(depth >= 1 && depth < min_);
    for (const tree_node& n : level) {
      if (reach_.need[n.c[0]] > max_ - depth) continue;
      std::memcpy(c_[depth], n.c, 4);
      std::memcpy(e_[depth], n.e, 8);
      rec(depth, seq_move(n.seq, depth - 1) / 3, n.seq);
    }
  }

 private:
  // The corners' mask says whether a half that ends here can be canonical,
  // and the moves it keeps which last moves can lead to a canonical one.
  bool emits_here(int depth, const uint8_t* c, uint32_t info) const {
    return depth >= min_ && reach_.in_part[c[0]] && (key_canon::mask_of(info) & 1);
  }
  uint32_t last_moves(const uint8_t* c, uint32_t info, int pf) const {
    return key_canon::kept_of(info) & ok_bits_[0][c[0]] & follow_.after[pf + 1];
  }

  void rec(int depth, int pf, uint64_t seq) {
    if (depth >= 1 && depth + 2 == max_) {
      before_last(depth, pf, seq);
      return;
    }
    if (depth >= min_ && reach_.in_part[c_[depth][0]]) emit_node(depth, seq, canon_.corner_info(c_[depth]));
    if (depth == max_) return;
    int left = max_ - depth - 1;
    int cur = c_[depth][0];
    const uint8_t* list = ok_[left][cur];
    for (int k = 0, nk = n_ok_[left][cur]; k < nk; ++k) {
      int m = list[k];
      if (!may_follow_u_free(depth, pf, m)) continue;
      for (int i = 0; i < 4; ++i) c_[depth + 1][i] = t_.corner[m][c_[depth][i]];
      for (int i = 0; i < 8; ++i) e_[depth + 1][i] = t_.edge[m][e_[depth][i]];
      rec(depth + 1, m / 3, seq | static_cast<uint64_t>(m) << (5 * depth));
    }
  }

  void emit_node(int depth, uint64_t seq, uint32_t info) {
    if (!emits_here(depth, c_[depth], info) || !canon_.canonical(key_canon::mask_of(info), e_[depth])) return;
    uint64_t key = 0;
    for (int i = 0; i < 4; ++i) key = key << 5 | c_[depth][i];
    for (int i = 0; i < 8; ++i) key = key << 5 | e_[depth][i];
    sink_(key, seq | static_cast<uint64_t>(depth) << 60);
  }

  // Two moves before the end. The corners alone rule out most children:
  // their look-ups in the corners' table are started for all of them
  // first, and a child's edges are computed only when it or one more move
  // may give a canonical key in the partition.
  void before_last(int depth, int pf, uint64_t seq) {
    if (depth >= min_ && reach_.in_part[c_[depth][0]]) emit_node(depth, seq, canon_.corner_info(c_[depth]));
    int cur = c_[depth][0];
    uint8_t cs[n_moves][4], ms[n_moves];
    int raws[n_moves], n = 0;
    for (int k = 0, nk = n_ok_[1][cur]; k < nk; ++k) {
      int m = ok_[1][cur][k];
      if (!may_follow_u_free(depth, pf, m)) continue;
      for (int i = 0; i < 4; ++i) cs[n][i] = t_.corner[m][c_[depth][i]];
      raws[n] = key_canon::corner_raw(cs[n]);
      canon_.prefetch(raws[n]);
      ms[n++] = static_cast<uint8_t>(m);
    }
    for (int j = 0; j < n; ++j) {
      uint32_t info = canon_.info_at(raws[j]);
      int m = ms[j];
      if (!emits_here(depth + 1, cs[j], info) && !last_moves(cs[j], info, m / 3)) continue;
      std::memcpy(c_[depth + 1], cs[j], 4);
      for (int i = 0; i < 8; ++i) e_[depth + 1][i] = t_.edge[m][e_[depth][i]];
      uint64_t next = seq | static_cast<uint64_t>(m) << (5 * depth);
      if (depth + 1 >= min_ && reach_.in_part[cs[j][0]]) emit_node(depth + 1, next, info);
      last_move(depth + 1, next, last_moves(cs[j], info, m / 3), key_canon::ties_after(info));
    }
  }

  // The last move, for each move in the bits: each ends in the partition
  // and leaves corners that may be canonical; unless some move leaves
  // corners with ties, they are (the identity alone brings them first). The
  // key is built straight from the codes before the move.
  void last_move(int depth, uint64_t seq, uint32_t bits, bool ties) {
    const key_parts& kp = key_parts::get();
    for (; bits; bits &= bits - 1) {
      int m = std::countr_zero(bits);
      if (ties) {
        uint8_t c[4], e[8];
        for (int i = 0; i < 4; ++i) c[i] = t_.corner[m][c_[depth][i]];
        for (int i = 0; i < 8; ++i) e[i] = t_.edge[m][e_[depth][i]];
        if (!canon_.canonical(canon_.corner_mask(c), e)) continue;
      }
      uint64_t key = 0;
      for (int i = 0; i < 4; ++i) key |= kp.c[m][i][c_[depth][i]];
      for (int i = 0; i < 8; ++i) key |= kp.e[m][i][e_[depth][i]];
      sink_(key, seq | static_cast<uint64_t>(m) << (5 * depth) | static_cast<uint64_t>(depth + 1) << 60);
    }
  }

  int min_, max_;
  const piece_moves& t_;
  const key_canon& canon_;
  const follow_bits follow_;
  Sink& sink_;
  const corner_reach reach_;
  uint8_t ok_[10][n_codes][n_moves];
  uint8_t n_ok_[10][n_codes];
  uint32_t ok_bits_[10][n_codes];
  uint8_t c_[10][4];
  uint8_t e_[10][8];
};

inline uint64_t key_hash(uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }

// Brings equal keys together in a range that fits the caches: entries are
// counted and copied into tmp by 12 bits of the key's hash below `shift`,
// the few in each of those buckets sorted by key, and all copied back.
void group_small(entry* v, size_t n, int shift, std::vector<entry>& tmp) {
  constexpr int bits = 12, n_buckets = 1 << bits;
  if (n < 64 || shift < bits) {
    std::sort(v, v + n, [](const entry& x, const entry& y) { return x.key < y.key; });
    return;
  }
  auto bucket = [shift](const entry& e) { return static_cast<size_t>(key_hash(e.key) >> (shift - bits)) & (n_buckets - 1); };
  uint32_t start[n_buckets + 1] = {};
  for (size_t i = 0; i < n; ++i) ++start[bucket(v[i]) + 1];
  for (int d = 0; d < n_buckets; ++d) start[d + 1] += start[d];
  tmp.resize(std::max(tmp.size(), n));
  for (size_t i = 0; i < n; ++i) tmp[start[bucket(v[i])]++] = v[i];
  std::copy(tmp.begin(), tmp.begin() + static_cast<std::ptrdiff_t>(n), v);
  // start[d] is now the end of bucket d.
  for (size_t d = 0, from = 0; d < n_buckets; from = start[d++]) {
    entry* a = v + from;
    size_t len = start[d] - from;
    if (len > 16) {
      std::sort(a, a + len, [](const entry& x, const entry& y) { return x.key < y.key; });
      continue;
    }
    for (size_t i = 1; i < len; ++i) {
      entry e = a[i];
      size_t j = i;
      for (; j > 0 && a[j - 1].key > e.key; --j) a[j] = a[j - 1];
      a[j] = e;
    }
  }
}

// Brings equal keys together with no second array as large as the range:
// entries go to 256 buckets by 8 bits of the key's hash (each moved along a
// cycle of displaced entries; 256 write positions stay in the caches), then
// each bucket by the next 8 bits, until the buckets fit the caches.
void group_by_key(entry* v, size_t n, std::vector<entry>& tmp, int shift = 64) {
  if (n <= (size_t(1) << 16)) {
    group_small(v, n, shift, tmp);
    return;
  }
  shift -= 8;
  auto bucket = [shift](const entry& e) { return static_cast<size_t>(key_hash(e.key) >> shift & 255); };
  size_t start[257] = {}, next[256];
  for (size_t i = 0; i < n; ++i) ++start[bucket(v[i]) + 1];
  for (int d = 0; d < 256; ++d) start[d + 1] += start[d];
  std::copy(start, start + 256, next);
  for (size_t d = 0; d < 256; ++d) {
    while (next[d] < start[d + 1]) {
      entry e = v[next[d]];
      for (size_t b = bucket(e); b != d; b = bucket(e)) std::swap(e, v[next[b]++]);
      v[next[d]++] = e;
    }
  }
  for (int d = 0; d < 256; ++d) group_by_key(v + start[d], start[d + 1] - start[d], tmp, shift);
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

// A growing array of entries that never holds two copies: realloc moves a
// large block by remapping its pages, and pages not yet written take no
// memory, so doubling the room costs nothing until it is used.
class entry_buffer {
 public:
  entry_buffer() = default;
  entry_buffer(const entry_buffer&) = delete;
  entry_buffer& operator=(const entry_buffer&) = delete;
  ~entry_buffer() { std::free(p_); }
  void clear() { n_ = 0; }
  void push_back(const entry& e) {
    if (n_ == cap_) grow();
    p_[n_++] = e;
  }
  entry* data() { return p_; }
  const entry& operator[](size_t i) const { return p_[i]; }
  size_t size() const { return n_; }

 private:
  void grow() {
    size_t cap = cap_ ? 2 * cap_ : size_t(1) << 20;
    void* q = std::realloc(p_, cap * sizeof(entry));
    KQ7_ASSERT(q != nullptr);
    p_ = static_cast<entry*>(q);
    cap_ = cap;
  }
  entry* p_ = nullptr;
  size_t n_ = 0, cap_ = 0;
};


// A thread's room for the halves of a partition and for grouping them.
struct join_scratch {
  entry_buffer v;
  std::vector<entry> tmp;
};

// Adds the processor time that this thread used since the last lap to a
// progress counter.
class lap_timer {
 public:
  void operator()(std::atomic<long long>& into) {
    long long t = now_us();
    into += t - t0_;
    t0_ = t;
  }

 private:
  static long long now_us() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  }
  long long t0_ = now_us();
};

// One partition of a join: every half whose key is canonical, grouped by
// key; each pair in a group of equal keys, both ways round. A list w that
// "a, then the inverse of b" gives is met for some image of it: the images
// of a and b under one symmetry have equal keys too, and one symmetry makes
// their key canonical. The buffer is the thread's, kept between partitions.
void join_part(const sym_join_params& jp, int part, const std::vector<uint8_t>* skip, join_state& st,
               join_scratch& scratch, progress& prog) {
  entry_buffer& v = scratch.v;
  lap_timer lap;
  v.clear();
  auto keep = [&](uint64_t key, uint64_t seq) { v.push_back({key, seq}); };
  sym_enumerator<decltype(keep)> en(jp.min_len, jp.max_len, jp.parts, part, keep);
  if (jp.level)
    en.run_from(*jp.level, jp.level_depth);
  else
    en.run();
  lap(prog.us_enumerate);
  group_by_key(v.data(), v.size(), scratch.tmp);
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
  sym_join_params a{0, 7, 4};
  // Lists of 15 and 16 moves: an 8-move half with a 7- or 8-move half, for
  // the positions that the first join left open.
  // Each partition starts from the tree's 6-move level, made once.
  sym_join_params b{7, 8, 24};
  prog.total = a.parts + b.parts;
  st.best[rank_of(3, home_state())].n = 0;
  run_parts<join_scratch>(3, a.parts, opt, st, prog, [&](int part, join_state& local, join_scratch& buf) {
    join_part(a, part, nullptr, local, buf, prog);
  });
  std::vector<uint8_t> found(st.best.size());
  for (size_t r = 0; r < st.best.size(); ++r) found[r] = st.best[r].n != no_solution;
  const std::vector<tree_node> level = tree_level(6);
  b.level = &level;
  b.level_depth = 6;
  run_parts<join_scratch>(3, b.parts, opt, st, prog, [&](int part, join_state& local, join_scratch& buf) {
    join_part(b, part, &found, local, buf, prog);
  });
  std::vector<solution> out;
  add_face0_ends(st, out);
  return out;
}

}  // namespace kq7t
