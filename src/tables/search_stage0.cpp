// Stage 0 by breadth-first search over its four pieces.
#include "cube/check.h"
#include "tables/search_parts.h"

namespace kq7t {

namespace {

// Stage 0's block: the codes of the corner of slot 7 and the edges of slots
// 11, 10 and 9. As one number (raw id), they are its base-24 digits.
struct block {
  int c, e1, e2, e3;
};

constexpr int place_e2 = n_codes;
constexpr int place_e1 = n_codes * place_e2;
constexpr int place_c = n_codes * place_e1;
constexpr int raw_size = n_codes * place_c;

inline int raw_id(const block& b) { return b.c * place_c + b.e1 * place_e1 + b.e2 * place_e2 + b.e3; }
inline block block_of(int x) { return {x / place_c, x / place_e1 % n_codes, x / place_e2 % n_codes, x % n_codes}; }

// The raw id of the block after move m.
inline int after_move(const piece_moves& t, const block& b, int m) {
  return raw_id({t.corner[m][b.c], t.edge[m][b.e1], t.edge[m][b.e2], t.edge[m][b.e3]});
}

// Fewest moves that bring the stage 0 block home, for every arrangement of
// its four pieces: breadth-first search from home.
std::vector<uint8_t> block_dist() {
  const piece_moves& t = moves();
  std::vector<uint8_t> dist(raw_size, unreached);
  std::vector<int> layer, next;
  int home = raw_id({3 * 7 + 2, 2 * 11 + 1, 2 * 10 + 1, 2 * 9 + 1});
  dist[home] = 0;
  layer.push_back(home);
  for (int d = 0; !layer.empty(); ++d) {
    next.clear();
    for (int x : layer) {
      block b = block_of(x);
      for (int m = 0; m < n_moves; ++m) {
        int y = after_move(t, b, m);
        if (dist[y] != unreached) continue;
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
  block b = block_of(x);
  for (int m = 0; m < n_moves; ++m) {
    if (!may_follow(pf, m)) continue;
    int y = after_move(t, b, m);
    if (dist[y] != left - 1) continue;
    out[0] = static_cast<uint8_t>(m);
    if (first_path(dist, y, left - 1, m / 3, out + 1)) return true;
  }
  return false;
}

}  // namespace

std::vector<solution> solve_stage0(const search_options& opt, progress& prog) {
  std::vector<uint8_t> dist = block_dist();
  std::vector<int> todo;
  for (int x = 0; x < raw_size; ++x)
    if (dist[x] != unreached && dist[x] != 0) todo.push_back(x);
  prog.total = static_cast<long long>(todo.size());
  std::vector<solution> out(rank_size(0));
  constexpr size_t chunk = 256;  // positions a worker takes at a time
  std::atomic<size_t> next{0};
  on_threads(std::max(1, opt.threads), [&](int) {
    for (size_t i; (i = next.fetch_add(chunk)) < todo.size();) {
      for (size_t k = i; k < std::min(todo.size(), i + chunk); ++k) {
        int x = todo[k];
        solution s;
        s.n = dist[x];
        bool found = first_path(dist, x, s.n, -1, s.mv);
        KQ7_ASSERT(found);
        block b = block_of(x);
        piece_state p = home_state();
        p.c[7] = static_cast<uint8_t>(b.c);
        p.e[11] = static_cast<uint8_t>(b.e1);
        p.e[10] = static_cast<uint8_t>(b.e2);
        p.e[9] = static_cast<uint8_t>(b.e3);
        // Each position is written by the one worker that took it.
        out[rank_of(0, p)] = s;
      }
      prog.done += chunk;
    }
  });
  return out;
}

}  // namespace kq7t
