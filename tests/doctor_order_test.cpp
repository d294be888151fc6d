// The doctor's reading-order step: each mistake the simulator makes in the
// order of the readings is named, with its faces, on several cubes; a clean
// scan, and a cube that is itself wrong, draw no finding on the program.
#include "doctor_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "robot_sim.h"
#include "scan_doctor.h"
#include "scan_mistake.h"
#include "sensor_model.h"

namespace {

// Every number, the last included, ends in a carriage return: {12, 7} becomes "12\r7\r", and an
// empty vector gives empty text.
std::string numbers_text(const std::vector<int>& v) {
  std::string t;
  for (int x : v) t += std::to_string(x) + "\r";
  return t;
}

// The fault goes into both the cube and the sensor simulation. The mistake then only permutes the
// finished readings, so a failure under a mistake comes from their order alone. The one seed
// drives cube and sensor, so a seed named in a failure repeats it.
doctor_report diagnose_made(uint64_t seed, const std::string& mistake, sim_fault f = sim_fault::none) {
  std::vector<int> v = scan_numbers_of(with_fault(seeded_cube(seed), f), typical_sensor(seed), f);
  if (!mistake.empty()) v = apply_order(order_of(parse_scan_mistake(mistake)), v);
  return diagnose(scan_from_data(numbers_text(v), mistake + " seed " + std::to_string(seed)));
}

// True on an exact match with any order finding, since one scan may fit several mistakes.
bool names(const doctor_report& d, const std::string& sentence) {
  return std::any_of(d.order.begin(), d.order.end(), [&](const order_finding& o) { return o.sentence == sentence; });
}

TEST(DoctorOrder, NamesEachMistakeAndItsFaces) {
  struct row {
    const char* mistake;
    // Ascending and without repeats, to compare with the sorted result: swap:2:4+rotate:2:1
    // touches face 2 twice but lists {2, 4}.
    std::vector<int> faces;
  };
  const row rows[] = {
      {"rotate:2:1", {2}},       {"rotate:0:2", {0}},           {"rotate:5:3", {5}},
      {"mirror:3:0", {3}},       {"mirror:1:4", {1}},           {"mirror:4:6", {4}},
      {"mirror:0:2", {0}},       {"swap:1:3", {1, 3}},          {"swap:0:5", {0, 5}},
      {"swap:2:4+rotate:2:1", {2, 4}},  {"swap:0:1+rotate:1:3", {0, 1}},
      {"rows", {0, 1, 2, 3, 4, 5}}, {"columns", {0, 1, 2, 3, 4, 5}}, {"rows:lower", {0, 1, 2, 3, 4, 5}},
      {"columns:lower", {0, 1, 2, 3, 4, 5}}, {"rotate:all:1", {0, 1, 2, 3, 4, 5}},
      {"mirror:all:0", {0, 1, 2, 3, 4, 5}}, {"rotate:2:1+mirror:4:2", {2, 4}},
  };
  for (const row& r : rows) {
    const scan_mistake m = parse_scan_mistake(r.mistake);
    const std::string sentence = describe_mistake(m).sentence;
    for (uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(r.mistake) + " seed " + std::to_string(seed));
      const doctor_report d = diagnose_made(seed, r.mistake);
      // Outcome 3 would mean the mistake went unnoticed. ASSERT leaves the whole test here, so
      // later seeds and rows do not run.
      ASSERT_NE(d.outcome, 3) << report_text(d, false);
      EXPECT_TRUE(names(d, sentence)) << report_text(d, false);
      // With several findings the sentence need only be among them; faces and wording are compared
      // when it stands alone.
      if (d.order.size() == 1) {
        std::vector<int> faces = d.order[0].faces;
        std::sort(faces.begin(), faces.end());
        EXPECT_EQ(faces, r.faces);
        EXPECT_EQ(d.findings.front(), "the robot program stores the readings in the wrong order: " + sentence +
                                          ". Put back in order, the readings give a cube the solver can solve");
      }
      // A mistake in the order must not also cast doubt on single stickers.
      EXPECT_TRUE(d.suspects.empty());
    }
  }
}

TEST(DoctorOrder, CleanScansAndWrongCubesDrawNoProgramFinding) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    const doctor_report d = diagnose_made(seed, "");
    // An undisturbed scan has to be solved as it stands, with no reordering proposed.
    EXPECT_EQ(d.outcome, 3) << seed;
    EXPECT_TRUE(d.order.empty()) << seed;
  }
  // Each of these tries every mistake, two faces at a time too: a few seeds.
  for (sim_fault f : {sim_fault::twist, sim_fault::flip, sim_fault::misread})
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      const doctor_report d = diagnose_made(seed, "", f);
      // The fault must really spoil the scan, or the empty order list below would prove nothing.
      EXPECT_NE(d.outcome, 3);
      EXPECT_TRUE(d.order.empty()) << fault_name(f) << " seed " << seed << "\n" << report_text(d, false);
    }
}

}  // namespace
