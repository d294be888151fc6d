// mtab::init binds a stage to the built-in table: size from the stage plan,
// record size from mtb, data from mtd. Stand-in tables are defined here, since
// the real ones come from the table producer.
#include <gtest/gtest.h>

#include "death_case.h"
#include "solver/mtab.h"
#include "solver/solve_map.h"

const unsigned char mtd0[] = {0x07, 0x8b, 0x55, 0xff, 0xff};
const unsigned char mtd1[] = {0x0b, 0xc2, 0xe6, 0xe3, 0x55};
const unsigned char mtd2[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
const unsigned char mtd3[] = {0x01, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
const unsigned char* const mtd[4] = {mtd0, mtd1, mtd2, mtd3};

namespace {

TEST(MtabInit, BindsEachStage) {
  for (int s = 0; s < 4; ++s) {
    mtab t;
    t.init(s);
    EXPECT_EQ(t.sn, s);
    EXPECT_EQ(t.sz, sm.get_sz(s));
    EXPECT_EQ(t.rs, mtb[s]);
    EXPECT_EQ(t.data, mtd[s]);
    int n = 0, f[17], r[17];
    ASSERT_TRUE(t.moves(1, n, f, r));
    EXPECT_EQ(n, s == 0 ? 5 : s == 1 ? 9 : 1);
  }
}

TEST(MtabInitDeathTest, StageOutOfRange) {
  const death_case cases[] = {
      {"stage 4", [] { mtab().init(4); }, "0 <= s && s < 4"},
      {"stage -1", [] { mtab().init(-1); }, "0 <= s && s < 4"},
  };
  for (const death_case& c : cases) EXPECT_DEATH(c.call(), literal_regex(c.text)) << c.name;
}

}  // namespace
