// The scan doctor's sensor findings against its findings on the robot
// program: a bad sensor in the right order leads with the sensor, an order
// of the readings only "possible"; a face scanned twice and two centres
// alike at a good brightness are named as what they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doctor/scan_doctor.h"
#include "link/robot_link.h"
#include "sim/robot_sim.h"
#include "sim/sensor_model.h"

namespace {

sensor_model dark_sensor(uint64_t seed) {
  sensor_model m = typical_sensor(seed);
  m.brightness = 0.2;
  m.noise = 4;
  return m;
}

doctor_report diagnose_numbers(const std::vector<int>& v) { return diagnose(scan_from_data(data_text(v), "scan")); }

// Where the first finding holding part stands; findings.size() when none.
std::size_t index_of(const doctor_report& d, const std::string& part) {
  return static_cast<std::size_t>(
      std::find_if(d.findings.begin(), d.findings.end(),
                   [&](const std::string& f) { return f.find(part) != std::string::npos; }) -
      d.findings.begin());
}

}  // namespace

TEST(DoctorSensor, DarkScanInTheRightOrderLeadsWithTheSensor) {
  // Seed 69: an order of the readings fits the dark scan, but put back in it
  // the readings still leave close calls. Seed 47: the order search stops at
  // its bound. Either way the sensor comes first and the order after it.
  struct row {
    uint64_t seed;
    const char* after;  // the program's part, after the sensor's
  };
  for (const row& r : {row{69, "possible, but not sure while the sensor misreads"},
                       row{47, "the search for the order of the readings stopped at its bound"}}) {
    SCOPED_TRACE(r.seed);
    const doctor_report d = diagnose_numbers(scan_numbers_of(seeded_cube(r.seed), dark_sensor(r.seed), sim_fault::none));
    ASSERT_NE(d.outcome, 3);
    ASSERT_FALSE(d.findings.empty());
    EXPECT_EQ(d.findings.front().rfind("readings too dark", 0), 0u) << report_text(d, false);
    const std::size_t at = index_of(d, r.after);
    ASSERT_LT(at, d.findings.size()) << report_text(d, false);
    for (std::size_t i = 0; i < at; ++i) EXPECT_EQ(d.findings[i].find("order"), std::string::npos) << d.findings[i];
    if (!d.order.empty()) {
      EXPECT_GT(d.order_fragile.front(), 0);
      EXPECT_EQ(d.findings[at + 1], "possible: " + d.order.front().sentence);
    }
  }
}

TEST(DoctorSensor, AnOrderOnAGoodSensorStillComesFirst) {
  // The same kind of mistake on the typical sensor: put back, a confident cube.
  const reading_order from = order_of(parse_scan_mistake("swap:1:3"));
  const doctor_report d =
      diagnose_numbers(apply_order(from, scan_numbers_of(seeded_cube(69), typical_sensor(69), sim_fault::none)));
  ASSERT_EQ(d.order.size(), 1u);
  EXPECT_EQ(d.order_fragile, std::vector<int>{0});
  EXPECT_EQ(d.findings.front().rfind("the simplest order that explains the scan", 0), 0u) << report_text(d, false);
}

TEST(DoctorSensor, NamesAFaceScannedTwiceAndCentresAlike) {
  const std::vector<int> clean = scan_numbers_of(seeded_cube(3), sensor_model{}, sim_fault::none);
  // Face 1 scanned again in face 4's place.
  std::vector<int> twice = clean;
  std::copy(clean.begin() + 27, clean.begin() + 54, twice.begin() + 4 * 27);
  // Face 1 read again in face 4's place by a typical sensor: other noise,
  // other gains on the same stickers.
  std::vector<int> again = scan_numbers_of(seeded_cube(3), typical_sensor(3), sim_fault::none);
  const std::vector<int> second = scan_numbers_of(seeded_cube(3), typical_sensor(4), sim_fault::none);
  std::copy(second.begin() + 27, second.begin() + 54, again.begin() + 4 * 27);
  // The centre of face 0 stored also as face 3's ninth reading (a sticker's in
  // its own place), at a good brightness.
  std::vector<int> centre = clean;
  std::copy(clean.begin() + 24, clean.begin() + 27, centre.begin() + 3 * 27 + 24);
  // The same at a brightness whose readings are clipped.
  sensor_model bright;
  bright.brightness = 2000;
  const std::vector<int> clipped = scan_numbers_of(seeded_cube(3), bright, sim_fault::none);
  const std::string r0 = "(" + std::to_string(clean[24]) + "," + std::to_string(clean[25]) + "," +
                         std::to_string(clean[26]) + ")";
  struct row {
    const char* name;
    std::vector<int> numbers;
    std::string first;  // the first finding begins so
  };
  const row rows[] = {
      {"a face stored twice", twice, "faces 1 and 4 hold the same nine readings: one face was scanned twice"},
      {"a face read again", again, "faces 1 and 4 hold the same nine readings: one face was scanned twice"},
      {"centres alike", centre,
       "two centres read the same colour " + r0 +
           ": is each face's ninth reading its centre, or was one face scanned twice? They are the centres of "
           "faces 0 and 3"},
      {"saturated", clipped, "the centres of faces "},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const doctor_report d = diagnose_numbers(r.numbers);
    ASSERT_FALSE(d.findings.empty());
    EXPECT_EQ(d.findings.front().rfind(r.first, 0), 0u) << report_text(d, false);
    const bool no_colour = d.findings.front().find("the sensor saw no colour") != std::string::npos;
    EXPECT_EQ(no_colour, r.numbers == clipped) << d.findings.front();
  }
}
