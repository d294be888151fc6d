#include "cube/cube.h"

#include "cube/check.h"
#include "cube/cube_map.h"

namespace {

// Quarter-turn count reduced to -1, 0, 1, 2.
int norm(int s) { return ((s + 1) & 3) - 1; }

}  // namespace

cube::cube() : mv_n(0) {
  for (int f = 0; f < 6; ++f)
    for (int p = 0; p < 8; ++p) sticker[f][p] = static_cast<unsigned char>(f);
}

int cube::edge(int f0, int f) const {
  KQ7_ASSERT(KQ7_FACE_OK(f0));
  int p = cm.fm[f0].edge(f);
  KQ7_ASSERT(p >= 0);  // f must be a neighbour of f0
  return sticker[f0][p];
}

int cube::corner(int f0, int f) const {
  KQ7_ASSERT(KQ7_FACE_OK(f0));
  int p = cm.fm[f0].corner(f);
  KQ7_ASSERT(p >= 0);  // f must be a neighbour of f0
  return sticker[f0][p];
}

void cube::rot(int f, int r) {
  KQ7_ASSERT(KQ7_FACE_OK(f));
  r &= 3;
  KQ7_ASSERT(r != 0);

  // The strip of ring neighbour k: the corner, edge and corner of that face
  // which touch f, in the neighbour's ring order.
  unsigned char* s[4][3];
  for (int k = 0; k < 4; ++k) {
    int d = cm.fm[f].dir(k);
    int c = cm.fm[d].corner(f);
    int e = (c + 6) & 7;
    s[k][0] = &sticker[d][e];
    s[k][1] = &sticker[d][e + 1];
    s[k][2] = &sticker[d][c];
  }
  unsigned char* own = sticker[f];

  if (r == 1) {
    unsigned char a = own[6], b = own[7];
    for (int p = 7; p >= 2; --p) own[p] = own[p - 2];
    own[0] = a;
    own[1] = b;
    for (int i = 0; i < 3; ++i) {
      unsigned char t = *s[3][i];
      *s[3][i] = *s[2][i];
      *s[2][i] = *s[1][i];
      *s[1][i] = *s[0][i];
      *s[0][i] = t;
    }
  } else if (r == 3) {
    unsigned char a = own[0], b = own[1];
    for (int p = 0; p < 6; ++p) own[p] = own[p + 2];
    own[6] = a;
    own[7] = b;
    for (int i = 0; i < 3; ++i) {
      unsigned char t = *s[0][i];
      *s[0][i] = *s[1][i];
      *s[1][i] = *s[2][i];
      *s[2][i] = *s[3][i];
      *s[3][i] = t;
    }
  } else {
    for (int p = 0; p < 4; ++p) {
      unsigned char t = own[p];
      own[p] = own[p + 4];
      own[p + 4] = t;
    }
    for (int i = 0; i < 3; ++i) {
      unsigned char t = *s[0][i];
      *s[0][i] = *s[2][i];
      *s[2][i] = t;
      t = *s[1][i];
      *s[1][i] = *s[3][i];
      *s[3][i] = t;
    }
  }
}

void cube::add_move(int f, int r) {
  int n = mv_n;
  int k = -1;  // entry to merge into; -1 appends
  if (n > 0 && !cm.adjacent(f, mv_f[n - 1])) {
    if (mv_f[n - 1] == f) {
      k = n - 1;
    } else {
      // The last move is on the opposite face, which commutes with f: look
      // further back for a move on f itself.
      for (int i = n - 1; i >= 1; --i) {
        int g = mv_f[i - 1];
        if (cm.adjacent(f, g)) break;
        if (g == f) {
          k = i - 1;
          break;
        }
      }
    }
  }
  if (k < 0) {
    KQ7_ASSERT(n < max_moves);
    mv_f[n] = f;
    mv_r[n] = norm(r);
    mv_n = n + 1;
    return;
  }
  int t = norm(mv_r[k] + r);
  if (t != 0) {
    mv_r[k] = t;
    return;
  }
  for (int i = k; i + 1 < n; ++i) {
    mv_f[i] = mv_f[i + 1];
    mv_r[i] = mv_r[i + 1];
  }
  mv_n = n - 1;
}

void cube::take_stickers(const cube& o) {
  for (int f = 0; f < 6; ++f)
    for (int p = 0; p < 8; ++p) sticker[f][p] = o.sticker[f][p];
}

void cube::copy_moves(const cube& o) {
  KQ7_ASSERT(0 <= o.mv_n && o.mv_n <= max_moves);
  mv_n = o.mv_n;
  for (int i = 0; i < o.mv_n; ++i) {
    mv_f[i] = o.mv_f[i];
    mv_r[i] = o.mv_r[i];
  }
}

bool cube::is_solved() const {
  for (int f = 0; f < 6; ++f)
    for (int p = 0; p < 8; ++p)
      if (sticker[f][p] != f) return false;
  return true;
}
