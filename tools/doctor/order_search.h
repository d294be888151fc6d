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

#include <functional>
#include <string>
#include <vector>

#include "sim/scan_mistake.h"

struct order_search {
  long nodes = 0;  // face placements tried
  long fits = 0;   // fits met
  // The stored reading taken as the centre, each one tried in the order
  // searched (reading 8 first, then 0, then the rest), and whether a cap
  // ended its search before every order with that centre was tried.
  std::vector<int> centres;
  std::vector<bool> centre_cut;
  long kept = 0;   // fits the caller kept
  bool cut = false;  // some search was ended by a cap
};

// Called with each fit: a cube with the pieces of a real cube, one per
// whole-cube turn (stored face 0 is put on face 0), a mirror image counted
// apart. Returns true when the fit is new to the caller (not a turn of the
// whole cube of one it met before), which it then keeps.
using fit_visitor = std::function<bool(const reading_order&)>;

// What one search may do whatever the scan: placements of faces, fits met,
// fits kept.
struct order_caps {
  long nodes = 0, fits = 0, kept = 0;
};

// colour: the colour (0..5) of each of the 54 stored readings, nine of each.
// Each stored reading that may be the centre gets an equal share of what
// the caps leave after the ones before it, so that a scan with fits
// everywhere (a cube near solved) still has every centre searched in part.
// The caps are lowered by what the search used.
order_search search_reading_orders(const int* colour, order_caps& caps, const fit_visitor& visit);

// True when the readings of these colours (0..5, per stored reading) put
// back in the order from give the pieces of a real cube: six centre
// colours, and every edge and corner a piece of the cube they name, once.
bool real_pieces(const int* colour, const reading_order& from);

// The orders of one stored face's nine readings (any of them) that, with the
// other five faces stored right, give the pieces of a real cube: each put
// to visit (its return value unused). Tries at most node_cap placements of
// a reading on a position, and lowers it by what it used; true when it
// tried them all.
bool search_one_face(const int* colour, int face, long& node_cap, const fit_visitor& visit);

// A real cube's colour scheme has one handedness: seen with the colour top
// on top and front in front, right is on the right (colour numbers of
// colour_names.h). The usual scheme: white on top, green in front, red on
// the right; its mirror image has orange there.
struct colour_scheme {
  int top = 4, front = 3, right = 0;
};
// Parses "white,green,red" or "wgr": the colours of the top, front and
// right faces. Throws std::runtime_error on anything else.
colour_scheme parse_colour_scheme(const std::string& text);
std::string scheme_text(const colour_scheme& s);

// How a cube whose face f shows colour centre[f] stands to the scheme: 1
// the same handedness, -1 its mirror image, 0 neither (the three colours do
// not meet at one corner: a cube of another scheme).
int handedness(const int* centre, const colour_scheme& s);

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
