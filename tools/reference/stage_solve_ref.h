#pragma once
// The stage solve written the plain way (a fresh index scan of the stickers
// per stage, the table access of mtab, face turns with cube::rot): the
// reference that the solver's faster stage solve must match in every result.
class cube;
class remap;

bool stage_solve_ref(cube& c, remap& r, int limit, int s);
