// Assertions must fire in every build type, the optimised one included, and
// carry the expression text after macro expansion.
#include <gtest/gtest.h>

#include <cstddef>

#include "cube/check.h"

namespace {

[[gnu::noinline]] void face_check(int f) { KQ7_ASSERT(KQ7_FACE_OK(f)); }

[[gnu::noinline]] void null_check(const unsigned char* data) { KQ7_ASSERT(data != NULL); }

TEST(CheckDeathTest, FiresInEveryBuildWithExpandedText) {
#ifdef NDEBUG
  FAIL() << "NDEBUG is defined";
#endif
  face_check(3);
  EXPECT_DEATH(face_check(6), "\\(0 <= \\(f\\) && \\(f\\) < 6\\)");
  EXPECT_DEATH(face_check(-1), "\\(0 <= \\(f\\) && \\(f\\) < 6\\)");
  EXPECT_DEATH(null_check(nullptr), "data != __null");
}

}  // namespace
