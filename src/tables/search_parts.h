#pragma once
// What the producer's three searches share (internal to search*.cpp): stage 0
// by breadth-first search (search_stage0.cpp), stages 1 and 2 by a join of
// half sequences (search_join.cpp, which also holds the join's common parts),
// stage 3 by a join with symmetry (search_stage3.cpp, its canonical keys in
// search_canon.cpp).

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "tables/pieces.h"
#include "tables/search.h"

namespace kq7t {

constexpr int n_codes = 24;        // location codes of one piece: 8 slots * 3 or 12 slots * 2
constexpr uint8_t unreached = 255;  // a distance not yet known

// Runs work(k) for k = 0 .. n - 1 at once, k = 0 on the calling thread.
template <class Work>
void on_threads(int n, Work work) {
  std::vector<std::thread> th;
  for (int k = 1; k < n; ++k) th.emplace_back(work, k);
  work(0);
  for (auto& t : th) t.join();
}

// Keeps the list of n moves w in cur if it is better (search.h).
inline void keep_if_better(int stage, solution& cur, int n, const uint8_t* w) {
  if (!better(stage, n, w, cur)) return;
  cur.n = static_cast<uint8_t>(n);
  std::memcpy(cur.mv, w, n);
}

// The searches that solve_stage picks from, one per file.
std::vector<solution> solve_stage0(const search_options& opt, progress& prog);
std::vector<solution> solve_stage12(int stage, const search_options& opt, progress& prog);
std::vector<solution> solve_stage3(const search_options& opt, progress& prog);

// ----------------------------------------- the join, for stages 1 to 3

// One canonical sequence with the locations of the earlier stages' pieces
// after it (the key), 5 bits per piece. The moves are 5 bits each from bit 0,
// the length in bits 60 to 63.
struct entry {
  uint64_t key;
  uint64_t seq;
};

inline int seq_len(uint64_t q) { return static_cast<int>(q >> 60); }
inline int seq_move(uint64_t q, int i) { return static_cast<int>((q >> (5 * i)) & 31); }

// Partitions by the code of the corner of slot 7.
inline int part_of(int code, int parts) { return code * parts / n_codes; }

// Where the corner of slot 7 may be on the way into one partition: the
// fewest moves from each code into it, and the codes inside it.
struct corner_reach {
  uint8_t need[n_codes];
  bool in_part[n_codes];
  corner_reach(int parts, int part);
};

// The eight symmetries acting on a stage 3 join key (corners of slots 7 to
// 4, then edges of slots 11 to 4, as codes), and one canonical key chosen
// in every orbit: first by a scrambled order of the corners' arrangement,
// then, among symmetries that leave that arrangement as it is, by the
// least edge codes. Two halves with equal keys have equal images under
// every symmetry, so a join of the halves with canonical keys meets every
// pair up to a symmetry.
class key_canon {
 public:
  static const key_canon& get();

  static int corner_raw(const uint8_t* c) { return ((c[0] * n_codes + c[1]) * n_codes + c[2]) * n_codes + c[3]; }
  // What the corners' arrangement tells, in one word of a table by
  // corner_raw (look-ups can be started ahead with prefetch):
  // - bits 24 to 31, the mask: the symmetries (bit k for symmetry k) that
  //   bring the corners first;
  // - bits 0 to 17, the moves kept: those (bit m for move m) after which the
  //   corners may belong to a canonical key, as their mask then holds the
  //   identity;
  // - bit 18, ties: some move kept leaves corners whose mask holds other
  //   symmetries too, so that the edges decide.
  uint32_t corner_info(const uint8_t* c) const { return info_[corner_raw(c)]; }
  uint32_t info_at(int raw) const { return info_[raw]; }
  void prefetch(int raw) const { __builtin_prefetch(&info_[raw]); }
  static uint8_t mask_of(uint32_t info) { return static_cast<uint8_t>(info >> 24); }
  static uint32_t kept_of(uint32_t info) { return info & ((1u << n_moves) - 1); }
  static bool ties_after(uint32_t info) { return info >> n_moves & 1; }
  uint8_t corner_mask(const uint8_t* c) const { return mask_of(corner_info(c)); }
  // Given the corners' mask: is the key with edge codes e the canonical one?
  bool canonical(uint8_t mask, const uint8_t* e) const { return (mask & 1) && (mask == 1 || edges_least(mask, e)); }
  // The codes of the image of a key under symmetry k.
  void image(int k, const uint8_t* c, const uint8_t* e, uint8_t* c2, uint8_t* e2) const;

 private:
  key_canon();
  void check_images() const;
  void build_mask();
  bool edges_least(uint8_t mask, const uint8_t* e) const;

  uint8_t cp_[n_syms][4], cc_[n_syms][4][n_codes];  // image piece and code, corners
  uint8_t ep_[n_syms][8], ec_[n_syms][8][n_codes];  // the same for edges
  std::vector<uint32_t> info_;
};

// The best lists found so far, per rank.
struct join_state {
  std::vector<solution> best;
  std::vector<solution> best2;  // stage 3: best whose first move turns face 2
};

// The position that "a, then the inverse of b" reaches, as a rank, and the
// move list b followed by the inverse of a that solves it.
class pair_solver {
 public:
  explicit pair_solver(int stage);

  // For a pair whose lengths differ by at most one (b the longer) and whose
  // list may be no longer than the best known: the rank, with the
  // normalized list in w and n; -1 for other pairs, the home position and
  // positions in skip (if given).
  int candidate(uint64_t b, uint64_t a, const join_state& st, const std::vector<uint8_t>* skip, uint8_t* w,
                int& n) const {
    int lb = seq_len(b), la = seq_len(a);
    if (la > lb || la + 1 < lb) return -1;
    int r = position(b, a, w, n);
    if (r == home_rank_) return -1;
    if (skip && (*skip)[r]) return -1;
    if (st.best[r].n != no_solution && n > st.best[r].n) return -1;
    if (!normalize(n, w)) return -1;
    return r;
  }

 private:
  // Builds w = b, inverse(a) and returns the rank of the position it solves.
  int position(uint64_t b, uint64_t a, uint8_t* w, int& n) const {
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

  int s_;
  int cs_[3], es_[3];
  int nc_ = 0, ne_ = 0;
  int home_rank_;
};

// Offers the list w of n moves for position r (stage 3: for best2 too).
void offer(int stage, join_state& st, int r, int n, const uint8_t* w);

// Takes from `from` the lists that are better than those in `to`.
void merge_into(int stage, join_state& to, const join_state& from);

// Runs part(p, local, scratch) for the partitions p = 0 .. parts - 1 on the
// worker threads. Every thread keeps its own best lists, merged afterwards,
// so the result does not depend on which thread took which partition, and
// its own Scratch, kept from partition to partition.
template <class Scratch, class Part>
void run_parts(int stage, int parts, const search_options& opt, join_state& st, progress& prog, Part part) {
  int n = std::max(1, std::min(opt.threads, parts));
  std::vector<join_state> local(n, st);
  std::atomic<int> next{0};
  on_threads(n, [&](int k) {
    Scratch scratch;
    for (int p; (p = next++) < parts;) {
      part(p, local[k], scratch);
      ++prog.done;
    }
  });
  for (auto& l : local) merge_into(stage, st, l);
}

}  // namespace kq7t
