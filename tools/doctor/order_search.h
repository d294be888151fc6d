#pragma once
// The reading conventions that fit a scan, learned from the colours of its
// readings rather than tried one by one. A convention is: one order of a
// face's nine readings used on every face, each face additionally held any
// of its eight ways (turned or mirrored), and the six faces stored in any
// order. The search places the stored faces on the cube one by one and keeps
// only placements whose finished pieces are pieces of a real cube: the
// centre is the same stored reading on every face and shows six colours,
// the corners are the same four stored readings on every face and hold four
// stickers of each colour, and every edge and corner met holds colours a
// real cube has there, each piece once.

#include <vector>

#include "sim/scan_mistake.h"

struct order_search {
  // Each fit gives a cube with the pieces of a real cube; one per whole-cube
  // turn (stored face 0 is put on face 0), a mirror image counted apart.
  std::vector<reading_order> fits;
  long nodes = 0;    // face placements tried
  bool cut = false;  // stopped at the cap of placements
};

// colour: the colour (0..5) of each of the 54 stored readings, nine of each.
// node_cap bounds the work whatever the scan.
order_search search_reading_orders(const int* colour, long node_cap);

// The facelet where facelet x lies once the whole cube is turned by one of
// its 24 turns (0..23; 0 leaves it), or mirrored and turned (24..47): the
// solver tells none of these from the cube itself, since the centres name
// the faces.
inline constexpr int whole_cube_turns = 48;
int turned_facelet(int turn, int x);

// A reading convention taken apart: the face whose readings are stored in
// each face's place, the order of positions shared by every face, and how
// each face was additionally held; cost counts its parts (a shared order,
// each face held differently, each swap of two faces).
struct order_parts {
  int faces[6] = {0, 1, 2, 3, 4, 5};
  int shared[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  bool shared_moved = false;
  // How each face was held beyond the shared order: 0 as the shared order,
  // 1..3 turned that many quarter turns (its ring starts 2k positions on),
  // 4..7 mirrored from corner position 2 * (hold - 4).
  int hold[6] = {};
  int cost = 0;
};
order_parts parts_of(const reading_order& from);

// The same convention as steps of the simulator (a shared order, faces held
// differently, faces swapped or stored in another order), so that the
// program's mistake reads in the simulator's words.
scan_mistake mistake_of(const order_parts& p);
