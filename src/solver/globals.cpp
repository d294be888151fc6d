// The solver's global singletons, defined in one unit so that static
// initialisation builds them in this order: the geometry, the stage plan
// (which reads nothing but is read by the tables), the table handles.
#include "cube/cube_map.h"
#include "solver/mtab.h"
#include "solver/solve_map.h"

cube_map cm;
solve_map sm;
mtab mt[4];
