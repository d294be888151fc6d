#pragma once
// Internal consistency checks stay enabled in every build, the optimised one
// included: a wrong table index on the robot must stop the solver, not read
// garbage. Including this header re-enables assert even under NDEBUG.
#ifdef NDEBUG
#undef NDEBUG
#endif
#include <cassert>

// KQ7_ASSERT's argument is macro-expanded before assert turns it into text,
// so the message shows the expression as the preprocessor left it: a range
// macro appears expanded and NULL appears as __null.
#define KQ7_ASSERT(e) assert(e)

// The range check of a face number, written so its expanded text reads
// "(0 <= (f) && (f) < 6)" with the caller's variable name.
#define KQ7_FACE_OK(f) (0 <= (f) && (f) < 6)
