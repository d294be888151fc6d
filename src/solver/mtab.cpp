/*
 * Finds and translates packed move records: moves locates a record through the binding that bind
 * stores, decode unpacks it and encode is the inverse. Until a table is bound, moves asserts.
 */
#include "solver/mtab.h"

#include <cstddef>

#include "cube/check.h"

const int mtb[4] = {5, 5, 7, 9};

mtab::mtab() : sn(-1), sz(0), rs(0), data(NULL) {}

void mtab::bind(int s, int table_sz, int rec_size, const unsigned char* table) {
  sn = s;
  sz = table_sz;
  rs = rec_size;
  data = table;
}

bool mtab::moves(int i, int& n, int* f, int* r) {
  KQ7_ASSERT(0 <= i && i < sz);
  KQ7_ASSERT(data != NULL);
  // Index 0 is the solved stage and has no record, hence i - 1 below.
  if (i == 0) return false;
  return decode(data + rs * (i - 1), rs, n, f, r);
}

bool mtab::decode(const unsigned char* rec, int rs, int& n, int* f, int* r) {
  int b = rec[0];
  if (b == 255) return false;
  int m = 0;
  f[0] = b / 3;
  r[0] = ((b / 3 + b + 2) & 3) - 1;  // b mod 3 = 0, 1, 2 gives 1, 2, -1
  m = 1;
  // Move m sits in byte (m + 1) / 2, odd m in the low half. A full record has no end mark, so the
  // bound stops the loop, at 9 moves for rs = 5.
  while (m < 2 * rs - 1) {
    int byte = rec[(m + 1) / 2];
    int v = (m & 1) ? (byte & 15) : (byte >> 4);
    if (v == 15) break;
    r[m] = ((v / 3 + v + 2) & 3) - 1;
    // Five face choices: the previous move's face is skipped.
    int g = v / 3;
    f[m] = g >= f[m - 1] ? g + 1 : g;
    ++m;
  }
  n = m;
  return true;
}

void mtab::encode(int n, const int* f, const int* r, int rs, unsigned char* rec) {
  KQ7_ASSERT(1 <= n && n <= 2 * rs - 1);
  // Leaves 15 in the unused halves; a move code is at most 3 * 4 + 2 = 14.
  for (int k = 0; k < rs; ++k) rec[k] = 255;
  for (int k = 0; k < n; ++k) {
    KQ7_ASSERT(KQ7_FACE_OK(f[k]));
    KQ7_ASSERT(r[k] == 1 || r[k] == 2 || r[k] == -1);
    int t = r[k] == 1 ? 0 : r[k] == 2 ? 1 : 2;
    if (k == 0) {
      rec[0] = static_cast<unsigned char>(3 * f[0] + t);
      continue;
    }
    KQ7_ASSERT(f[k] != f[k - 1]);
    int g = f[k] < f[k - 1] ? f[k] : f[k] - 1;
    int v = 3 * g + t;
    unsigned char& byte = rec[(k + 1) / 2];
    if (k & 1)
      byte = static_cast<unsigned char>((byte & 0xf0) | v);
    else
      byte = static_cast<unsigned char>((byte & 0x0f) | (v << 4));
  }
}
