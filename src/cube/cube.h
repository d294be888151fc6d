#pragma once
// One state of the puzzle: 48 outer stickers (each holds the number of the
// face whose centre shows its colour), the centre letters, the recorded move
// list and the search deadline. A plain value: no heap, copied on the stack.

#include <cstdint>

class remap;
struct cube_pieces;

class cube {
 public:
  static constexpr int max_moves = 100;

  // Solved stickers, empty move list; centre and deadline are left to their
  // owners (classification, search).
  cube();

  // Sticker of face f0 on the edge it shares with neighbour f.
  int edge(int f0, int f) const;
  // Sticker of face f0 at the corner of f0, f and the face after f in f0's ring.
  int corner(int f0, int f) const;
  // Turn face f by r quarter turns clockwise seen from outside (r mod 4 != 0).
  void rot(int f, int r);
  // Append (f, r) to the move list, merging with an earlier move on f when
  // only moves on the opposite face lie between them.
  void add_move(int f, int r);

  // Take the other cube's 48 stickers, nothing else.
  void take_stickers(const cube& o);
  // Take the other cube's move list (count and used entries), nothing else.
  void copy_moves(const cube& o);
  // True when every sticker of face f holds f.
  bool is_solved() const;

  int valid_pieces();
  int valid_positions();

  void display_line(int f, int line);
  void display();

  bool solve(remap& r, int limit, int s);
  // The search below this path cube; pieces: its pieces (null when its
  // stickers make none, and the steps take the sticker form).
  bool solve(cube& best, cube& work, int n, const cube_pieces* pieces);
  void solve(int t);

  unsigned char sticker[6][8];
  unsigned char centre[6];
  int mv_n;
  int mv_f[max_moves];
  int mv_r[max_moves];
  uint32_t deadline;  // processor-clock value (clock() ticks, truncated to 32 bits)
};
