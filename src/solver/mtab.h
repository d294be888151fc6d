#pragma once
// Access to one stage's move table: a record per position index 1..sz-1,
// rs bytes each. Byte 0 is the first move 3*face + t (t = 0, 1, 2 for turns
// 1, 2, -1; 255 for an empty record); later moves follow as 4-bit codes, low
// half first, with the face counted among the five faces other than the
// previous move's face; 15 ends the list.

class mtab {
 public:
  mtab();

  // Binds stage s to the table built into the program.
  void init(int s);
  // Binds to a table given by the caller (tests, the table verifier).
  void bind(int s, int table_sz, int rec_size, const unsigned char* table);

  // Moves of the record of index i; false for i = 0 or an empty record.
  bool moves(int i, int& n, int* f, int* r);

  // One record of rs bytes; f and r need room for 2*rs - 1 moves.
  static bool decode(const unsigned char* rec, int rs, int& n, int* f, int* r);
  // Writes n moves (1 <= n <= 2*rs - 1, consecutive faces differ, turns 1,
  // 2 or -1) into rs bytes, padded with the end mark.
  static void encode(int n, const int* f, const int* r, int rs, unsigned char* rec);

  int sn;
  int sz;
  int rs;
  const unsigned char* data;
};

// Bytes per record of each stage.
extern const int mtb[4];
// The tables themselves, produced ahead of time and linked with the solver.
extern const unsigned char mtd0[];
extern const unsigned char mtd1[];
extern const unsigned char mtd2[];
extern const unsigned char mtd3[];
extern const unsigned char* const mtd[4];

extern mtab mt[4];
