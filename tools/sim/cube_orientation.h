#pragma once
// The 24 orientations of the whole cube, as the robot may hold it for a
// scan: which face takes each face's place, where each facelet goes.

#include "link/net_print.h"

// Orientation 0 leaves the cube as it is.
inline constexpr int orientation_count = 24;

// The faces of orientation o (the solver's orientations, cm.rm): element x
// is the face that takes face x's place.
const int* orientation_faces_of(int o);

// Where facelet x (9 * face + reading) lies once the whole cube is turned
// into orientation o: on the face that took its face's place, beside the
// same neighbours.
int facelet_in_orientation(int x, int o);

// The net of the whole cube turned into orientation o.
net_letters net_in_orientation(const net_letters& l, int o);
