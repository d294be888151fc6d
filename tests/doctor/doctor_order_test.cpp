// The doctor's reading-order step: each mistake the simulator makes in the
// order of the readings is named, with its faces, on several cubes, from the
// data file and from the real solver's log; a clean scan, and a cube that is
// itself wrong, draw no finding on the program.
#include "doctor/doctor_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/host_link.h"
#include "link/robot_link.h"
#include "sim/random_cube.h"
#include "sim/robot_sim.h"
#include "doctor/doctor_replay.h"
#include "doctor/order_search.h"
#include "doctor/scan_doctor.h"
#include "sim/scan_mistake.h"
#include "scratch_dir.h"
#include "sim/sensor_model.h"
#include "link/solver_harness.h"

using namespace std::chrono_literals;

namespace {

// The mistakes and the faces each names.
struct mistake_row {
  const char* mistake;
  std::vector<int> faces;
};
const std::vector<mistake_row> mistake_rows = {
    {"rotate:2:1", {2}},       {"rotate:0:2", {0}},           {"rotate:5:3", {5}},
    {"mirror:3:0", {3}},       {"mirror:1:4", {1}},           {"mirror:4:6", {4}},
    {"mirror:0:2", {0}},       {"swap:1:3", {1, 3}},          {"swap:0:5", {0, 5}},
    {"swap:2:4+rotate:2:1", {2, 4}},  {"swap:0:1+rotate:1:3", {0, 1}},
    {"rows", {0, 1, 2, 3, 4, 5}}, {"columns", {0, 1, 2, 3, 4, 5}}, {"rows:lower", {0, 1, 2, 3, 4, 5}},
    {"columns:lower", {0, 1, 2, 3, 4, 5}}, {"rotate:all:1", {0, 1, 2, 3, 4, 5}},
    {"mirror:all:0", {0, 1, 2, 3, 4, 5}}, {"rotate:2:1+mirror:4:2", {2, 4}},
    // Conventions off the list: the centre first, then the ring; the ring
    // edges first, then the corners, then the centre; three faces stored in
    // turn.
    {"order:801234567", {0, 1, 2, 3, 4, 5}}, {"order:135702468", {0, 1, 2, 3, 4, 5}},
    {"faces:120345", {0, 1, 2}},
};

std::vector<int> made_scan(uint64_t seed, const std::string& mistake, sim_fault f = sim_fault::none) {
  std::vector<int> v = scan_numbers_of(with_fault(seeded_cube(seed), f), typical_sensor(seed), f);
  if (!mistake.empty()) v = apply_order(order_of(parse_scan_mistake(mistake)), v);
  return v;
}

std::string numbers_text(const std::vector<int>& v) {
  std::string t;
  for (int x : v) t += std::to_string(x) + "\r";
  return t;
}

doctor_report diagnose_made(uint64_t seed, const std::string& mistake, sim_fault f = sim_fault::none) {
  return diagnose(scan_from_data(numbers_text(made_scan(seed, mistake, f)), mistake + " seed " + std::to_string(seed)));
}

// The report names the mistake, with its faces, and no misread sticker:
// plainly when it alone explains the scan, else among the others that do.
void expect_named(const doctor_report& d, const mistake_row& r) {
  const std::string sentence = describe_mistake(parse_scan_mistake(r.mistake)).sentence;
  ASSERT_NE(d.outcome, 3) << report_text(d, false);
  const auto it = std::find_if(d.order.begin(), d.order.end(),
                               [&](const order_finding& o) { return o.sentence == sentence; });
  ASSERT_NE(it, d.order.end()) << report_text(d, false);
  std::vector<int> faces = it->faces;
  std::sort(faces.begin(), faces.end());
  EXPECT_EQ(faces, r.faces);
  EXPECT_EQ(d.order_ambiguous, d.order.size() > 1);
  if (d.order.size() == 1)
    EXPECT_EQ(d.findings.front(), "the simplest order that explains the scan: " + sentence +
                                      ". Put back in that order, the readings give a cube the solver can solve");
  else
    EXPECT_NE(d.findings.front().find("orders of the readings, equally simple, each explain the scan, and it "
                                      "cannot tell them apart"), std::string::npos);
  EXPECT_TRUE(d.suspects.empty());
  EXPECT_EQ(report_text(d, false).find("misread"), std::string::npos);
}

TEST(DoctorOrder, NamesEachMistakeAndItsFaces) {
  for (const mistake_row& r : mistake_rows)
    for (uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(r.mistake) + " seed " + std::to_string(seed));
      expect_named(diagnose_made(seed, r.mistake), r);
    }
}

TEST(DoctorOrder, LearnsRandomConventions) {
  // Drawn at random: any order of the nine readings on every face, any hold
  // per face, any order of the faces, and all three. The doctor names the
  // order made (up to a turn of the whole cube, which no scan shows), or
  // only orders simpler than it that fit the scan as well.
  std::mt19937_64 rng(23);
  for (int family : {1, 2, 4, 7})
    for (int k = 0; k < 3; ++k) {
      const scan_mistake m = random_convention(rng, family);
      const std::string text = scan_mistake_text(m);
      SCOPED_TRACE(text);
      const reading_order made = order_of(m);
      const doctor_report d = diagnose_made(40 + k, text);
      ASSERT_FALSE(d.order.empty()) << report_text(d, false);
      bool named = false;
      for (int t = 0; t < whole_cube_turns; ++t) {
        reading_order turned;
        for (int j = 0; j < 54; ++j) turned[j] = turned_facelet(t, made[j]);
        for (const order_finding& o : d.order) named = named || o.from == turned;
      }
      if (!named) {
        for (const order_finding& o : d.order) EXPECT_LT(parts_of(o.from).cost, parts_of(made).cost);
      }
      if (family != 7) {
        EXPECT_TRUE(named) << report_text(d, false);
      }
    }
}

TEST(DoctorOrder, GridReadingsRefusedAsAlikeCentres) {
  // Without noise, two stickers of one colour read into the centres' places
  // read exactly alike: the solver refuses the scan as ambiguous, and the
  // doctor still finds the grid order rather than blaming the sensor.
  for (const char* grid : {"rows", "columns", "rows:lower", "columns:lower"})
    for (uint64_t seed : {1u, 2u}) {
      SCOPED_TRACE(std::string(grid) + " seed " + std::to_string(seed));
      const std::vector<int> v =
          apply_order(order_of(parse_scan_mistake(grid)), scan_numbers_of(seeded_cube(seed), sensor_model{}, sim_fault::none));
      const doctor_report d = diagnose(scan_from_data(numbers_text(v), grid));
      EXPECT_EQ(d.refusal.rfind("Scan ambiguous", 0), 0u);
      expect_named(d, {grid, {0, 1, 2, 3, 4, 5}});
      EXPECT_EQ(report_text(d, false).find("the sensor saw no colour"), std::string::npos);
    }
}

TEST(DoctorOrder, SaysSoWhenTwoMistakesFitTheScan) {
  // On cube 1 alone, face 4 mirrored from its lower right corner and face 1
  // from its lower left one both fit. The doctor names both, the simplest
  // first, and picks neither.
  const doctor_report d = diagnose_made(1, "mirror:4:6");
  ASSERT_EQ(d.order.size(), 2u) << report_text(d, false);
  EXPECT_TRUE(d.order_ambiguous);
  EXPECT_EQ(d.order[0].sentence, describe_mistake(parse_scan_mistake("mirror:1:0")).sentence);
  EXPECT_EQ(d.order[1].sentence, describe_mistake(parse_scan_mistake("mirror:4:6")).sentence);
  EXPECT_EQ(d.findings[1], "1. " + d.order[0].sentence);
  EXPECT_EQ(d.findings[2], "2. " + d.order[1].sentence);
}

// The made order among the first finding's group of whole-cube turns.
bool first_names(const doctor_report& d, const std::string& made) {
  const reading_order from = order_of(parse_scan_mistake(made));
  return !d.order.empty() &&
         std::find(d.order[0].group_from.begin(), d.order[0].group_from.end(), from) != d.order[0].group_from.end();
}

// The first finding names the order made, up to a turn of the whole cube
// (no scan shows which face is which).
bool named_up_to_a_turn(const doctor_report& d, const std::string& made) {
  const reading_order from = order_of(parse_scan_mistake(made));
  for (int t = 0; t < 24 && !d.order.empty(); ++t) {
    reading_order turned;
    for (int j = 0; j < 54; ++j) turned[j] = turned_facelet(t, from[j]);
    if (std::find(d.order[0].group_from.begin(), d.order[0].group_from.end(), turned) != d.order[0].group_from.end())
      return true;
  }
  return false;
}

TEST(DoctorOrder, NeverOffersTheMirrorImage) {
  // Swapping two opposite faces reflects the whole cube, and so does reading
  // every face mirrored from one corner: undone, either gives a cube the
  // solver accepts, one of them the mirror image of the real cube. The
  // trap: each face's centre first and the faces stored in another order,
  // whose mirror image (the ring reversed and a face turned) is simpler.
  // Only the order made is offered, the mirror image dropped.
  struct row {
    const char* made;
    uint64_t seed;
  };
  const row rows[] = {{"swap:4:5", 1},  {"mirror:all:2", 3}, {"swap:0:2", 4}, {"mirror:all:6", 5},
                      {"order:801234567+faces:120345", 1}, {"order:801234567+faces:120345", 2},
                      {"order:801234567+faces:310245", 3}, {"order:801234567+faces:201345", 4}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.made) + " seed " + std::to_string(r.seed));
    const doctor_report d = diagnose_made(r.seed, r.made);
    ASSERT_EQ(d.order.size(), 1u) << report_text(d, false);
    EXPECT_TRUE(first_names(d, r.made)) << report_text(d, false);
    EXPECT_GE(d.order_mirrors, 1);
  }
}

TEST(DoctorOrder, TakesTheHandednessOfTheCubesColours) {
  // The simulator's colours follow the usual scheme (white on top, green in
  // front, red on the right); red and orange swapped make its mirror image;
  // white opposite green is neither.
  const sensor_model usual;
  EXPECT_EQ(handedness(usual.face_colour, colour_scheme{}), 1);
  EXPECT_EQ(handedness(usual.face_colour, parse_colour_scheme("white,green,orange")), -1);
  const int mirrored[6] = {2, 1, 0, 3, 4, 5}, other[6] = {0, 1, 2, 5, 4, 3};
  EXPECT_EQ(handedness(mirrored, colour_scheme{}), -1);
  EXPECT_EQ(handedness(mirrored, parse_colour_scheme("wgo")), 1);
  EXPECT_EQ(handedness(other, colour_scheme{}), 0);
  EXPECT_THROW(parse_colour_scheme("white,white,red"), std::runtime_error);
  // A cube of the mirror scheme read with two faces swapped: the order made
  // gives a cube in the mirror image of the usual scheme, so it is offered
  // only once the scheme is stated; before, the report says that a simpler
  // order fits the mirror image.
  sensor_model m = typical_sensor(6);
  std::copy(mirrored, mirrored + 6, m.face_colour);
  const std::vector<int> v = apply_order(order_of(parse_scan_mistake("swap:1:3")),
                                         scan_numbers_of(seeded_cube(6), m, sim_fault::none));
  const doctor_scan s = scan_from_data(numbers_text(v), "mirror scheme");
  const doctor_report usual_scheme = diagnose(s);
  EXPECT_FALSE(first_names(usual_scheme, "swap:1:3")) << report_text(usual_scheme, false);
  EXPECT_NE(report_text(usual_scheme, false).find("a simpler order explains the scan with the cube's colours in the "
                                                   "mirror image of white on top, green in front, red on the right"),
            std::string::npos)
      << report_text(usual_scheme, false);
  const doctor_report stated = diagnose(s, parse_colour_scheme("white,green,orange"), "as --scheme states");
  EXPECT_TRUE(first_names(stated, "swap:1:3")) << report_text(stated, false);
}

TEST(DoctorOrder, WholeCubeTurnsAreOneFinding) {
  // Faces stored in the order 5 4 0 1 3 2: a turn of the whole cube makes an
  // order just as simple. One finding names both, not an ambiguity.
  for (uint64_t seed : {1u, 2u}) {
    const doctor_report d = diagnose_made(seed, "faces:540132");
    ASSERT_EQ(d.order.size(), 1u) << report_text(d, false);
    EXPECT_FALSE(d.order_ambiguous);
    EXPECT_EQ(d.order[0].group.size(), 2u);
    EXPECT_TRUE(first_names(d, "faces:540132")) << report_text(d, false);
    ASSERT_GE(d.findings.size(), 2u);
    EXPECT_EQ(d.findings[1].rfind("these 2 orders differ only by which face you call which; any is right if the "
                                  "robot turns faces by the same numbering; a check scan tells which: (1) " +
                                      d.order[0].group[0] + "; (2) " + d.order[0].group[1],
                                  0),
              0u);
  }
}

TEST(DoctorOrder, NearSolvedCubesStayWithinTheBound) {
  // A cube one turn from solved read centre first fits countless orders;
  // two faces swapped on a cube one half turn from solved too. The search
  // stops at its bounds (a tenth of the doctor's own here, to keep the test
  // short), counting the fits it keeps, says what it left, and still names
  // the order made.
  struct row {
    robot_move turn;
    const char* made;
  };
  const order_caps caps{order_search_cap / 10, order_fit_cap / 10, order_group_cap / 10};
  for (const row& r : {row{{2, 1}, "order:801234567"}, row{{4, 2}, "swap:0:4"}}) {
    SCOPED_TRACE(r.made);
    cube c;
    apply_moves(c, std::vector<robot_move>{r.turn});
    const std::vector<int> v =
        apply_order(order_of(parse_scan_mistake(r.made)), scan_numbers_of(c, typical_sensor(1), sim_fault::none));
    doctor_report d;
    d.scan = scan_from_data(numbers_text(v), r.made);
    replay_scan(d);
    find_order_mistakes(d, caps);
    EXPECT_LE(d.order_search_nodes, caps.nodes);
    // The mistakes tried before the search are kept beside its own.
    EXPECT_LE(d.order_search_fits, caps.kept + static_cast<long>(order_candidates().size()) + 16);
    EXPECT_TRUE(d.order_search_cut);
    EXPECT_TRUE(std::any_of(d.order.begin(), d.order.end(), [&](const order_finding& o) {
      return o.from == order_of(parse_scan_mistake(r.made));
    }));
    ASSERT_FALSE(d.order_notes.empty());
    EXPECT_NE(d.order_notes.back().find("were searched only in part"), std::string::npos);
  }
}

TEST(DoctorOrder, NamesOneFaceAloneInAnyOrder) {
  // One face's nine readings stored in any of their orders, the other
  // faces right: the face and its order are named (readings of one colour
  // in each other's place give the same cube: any of those).
  std::mt19937_64 rng(31);
  for (int k = 0; k < 6; ++k) {
    const int face = k;
    reading_order made;
    for (int j = 0; j < 54; ++j) made[j] = j;
    std::shuffle(made.begin() + 9 * face, made.begin() + 9 * face + 9, rng);
    const uint64_t seed = 20 + k;
    const std::vector<int> v =
        apply_order(made, scan_numbers_of(seeded_cube(seed), typical_sensor(seed), sim_fault::none));
    const doctor_report d = diagnose(scan_from_data(numbers_text(v), "one face"));
    SCOPED_TRACE("face " + std::to_string(face) + " seed " + std::to_string(seed));
    // The colours of the readings wherever the order puts them.
    int colours[24][54];
    pooled_colours(d.scan.r, d.scan.g, d.scan.b, colours);
    const auto colours_put_back = [&](const reading_order& from) {
      std::array<int, 54> c;
      undo_order(from, colours[0], c.data());
      return c;
    };
    const auto it = std::find_if(d.order.begin(), d.order.end(), [&](const order_finding& o) {
      return colours_put_back(o.from) == colours_put_back(made);
    });
    ASSERT_NE(it, d.order.end()) << report_text(d, false);
    EXPECT_EQ(it->faces, std::vector<int>{face});
    EXPECT_EQ(it->sentence.rfind("face " + std::to_string(face) + " alone was stored in another order", 0), 0u);
  }
}

// A real solver in a directory of its own, answering scans.
struct served {
  scratch_dir dir;
  robot_link robot{dir.path()};
  solver_harness proc{dir.path(), solver_command(KQ7SOLVER)};
  served() {
    proc.set_ps(ps_listing_of({}));
    proc.start(false);
  }
  std::optional<int> send(const std::vector<int>& v) {
    robot.write_scan(v);
    return robot.exchange(4, 15s);
  }
  std::string log() { return dir.read(out_log_fname).value_or(""); }
};

// A cube a few moves from solved: the solver answers it at once, and a
// wrong reading order still leaves no piece real.
cube near_cube(uint64_t seed) {
  std::mt19937_64 rng(seed);
  return random_scramble(rng, 6);
}

TEST(DoctorOrder, PutBackScanIsSolvedAndSolvesTheRealCube) {
  // The mirror trap sent to the real solver; its readings put back in the
  // order the doctor names are answered 3 with moves that solve the real
  // cube.
  served s;
  const cube real = near_cube(7);
  const char* trap = "order:801234567+faces:120345";
  const std::optional<int> rsp =
      s.send(apply_order(order_of(parse_scan_mistake(trap)), scan_numbers_of(real, typical_sensor(7), sim_fault::none)));
  ASSERT_TRUE(rsp == 5 || rsp == 7);
  const doctor_report d = diagnose(scan_from_log(s.log(), 1, "kq7_out.rtf"));
  ASSERT_TRUE(first_names(d, trap)) << report_text(d, false);
  ASSERT_EQ(s.send(put_back_numbers(d)), 3) << report_text(d, false);
  const std::optional<std::vector<robot_move>> moves = parse_moves(s.robot.read_data());
  ASSERT_TRUE(moves);
  cube c = real;
  apply_moves(c, *moves);
  EXPECT_TRUE(c.is_solved()) << report_text(d, false);
}

TEST(DoctorOrder, TakesTheSchemeFromAScanTheSolverAccepted) {
  // A cube of the mirror scheme: a scan the solver accepted as stored
  // shows the scheme, and two faces swapped on the next scan are named as
  // they were made.
  served s;
  sensor_model m = typical_sensor(8);
  std::swap(m.face_colour[0], m.face_colour[2]);
  ASSERT_EQ(s.send(scan_numbers_of(near_cube(8), m, sim_fault::none)), 3);
  const std::optional<int> rsp = s.send(
      apply_order(order_of(parse_scan_mistake("swap:1:3")), scan_numbers_of(seeded_cube(9), m, sim_fault::none)));
  ASSERT_TRUE(rsp == 5 || rsp == 7);
  colour_scheme scheme;
  std::string from;
  ASSERT_TRUE(scheme_of_log(s.log(), scheme, from));
  EXPECT_EQ(scheme_text(scheme), "white on top, blue in front, red on the right");
  EXPECT_EQ(from, "as request 1 of the log shows, which the solver accepted as stored");
  const doctor_report d = diagnose(scan_from_log(s.log(), 2, "kq7_out.rtf"), scheme, from);
  EXPECT_TRUE(first_names(d, "swap:1:3")) << report_text(d, false);
}

TEST(DoctorOrder, EveryScanOfTheLogAtOnce) {
  // Face 4 mirrored: on cube 1 alone face 1 mirrored fits as well, but a
  // second scan of the same robot tells them apart. A third scan with
  // two faces swapped fits no order the first two share, and a fourth
  // stored right (accepted at once, so logged white-balanced only) was read
  // as stored.
  served s;
  for (const auto& [made, seed] : {std::pair{"mirror:4:6", 1}, {"mirror:4:6", 2}, {"swap:1:3", 3}, {"", 4}}) {
    const std::optional<int> rsp = s.send(made_scan(seed, made));
    if (*made) ASSERT_TRUE(rsp == 5 || rsp == 7);
    else ASSERT_EQ(rsp, 3);
  }
  const std::string log = s.log();
  const doctor_report d = diagnose(scan_from_log(log, 1, "kq7_out.rtf"), colour_scheme{}, "the usual scheme", log, 1);
  ASSERT_EQ(d.order.size(), 1u) << report_text(d, false);
  EXPECT_EQ(d.order[0].sentence, describe_mistake(parse_scan_mistake("mirror:4:6")).sentence);
  EXPECT_FALSE(d.order_ambiguous);
  const std::vector<std::string> notes = {
      "requests 1, 2 of the log agree: the robot program stored every one of them in this order",
      "request 4 of the log was read as stored (answered 3, or real pieces): no order of the readings explains it "
      "and this request both: was the program changed between runs?",
      "no order that explains this request explains request 3 of the log: was the program changed between runs?"};
  EXPECT_EQ(d.order_notes, notes);
}

TEST(DoctorOrder, TwoScansOutweighASimplerOrderOfOneScan) {
  // Faces held differently, four parts or more: the second scan alone fits
  // orders of fewer parts (one, or two equally simple) that do not explain
  // the first. The program's own order explains both, and is the one
  // finding; the program did not change between runs.
  for (const auto& [made, seed] : {std::pair{"mirror:0:2+mirror:3:0+mirror:4:0+mirror:5:0", 8132},
                                   {"mirror:0:4+rotate:2:3+mirror:3:0+mirror:5:4", 8036}}) {
    served s;
    for (uint64_t k : {0, 1}) {
      const std::optional<int> rsp = s.send(made_scan(seed + k, made));
      ASSERT_TRUE(rsp == 5 || rsp == 7);
    }
    const std::string log = s.log();
    const doctor_report d = diagnose(scan_from_log(log, 2, "kq7_out.rtf"), colour_scheme{}, "the usual scheme", log, 2);
    ASSERT_EQ(d.order.size(), 1u) << made << "\n" << report_text(d, false);
    EXPECT_TRUE(named_up_to_a_turn(d, made)) << made << "\n" << report_text(d, false);
    const std::vector<std::string> notes = {
        "requests 1, 2 of the log agree: the robot program stored every one of them in this order"};
    EXPECT_EQ(d.order_notes, notes) << made;
  }
}

TEST(DoctorOrder, SaysWhatTheBoundLeftUncheckedAgainstTheLog) {
  // A cube one turn from solved read centre first fits more orders than the
  // doctor puts back; none of those it puts back explains the log's other
  // request (two faces swapped): the report says how far they were checked
  // before it asks whether the program changed.
  served s;
  cube c;
  apply_moves(c, std::vector<robot_move>{{2, 1}});
  const std::vector<int> near =
      apply_order(order_of(parse_scan_mistake("order:801234567")), scan_numbers_of(c, typical_sensor(1), sim_fault::none));
  for (const std::vector<int>& v : {made_scan(3, "swap:1:3"), near}) {
    const std::optional<int> rsp = s.send(v);
    ASSERT_TRUE(rsp == 5 || rsp == 7);
  }
  const std::string log = s.log();
  doctor_report d;
  d.scan = scan_from_log(log, 2, "kq7_out.rtf");
  replay_scan(d);
  find_order_mistakes(d, {order_search_cap / 10, order_fit_cap / 10, order_group_cap / 10}, log, 2);
  ASSERT_GE(d.order_notes.size(), 2u) << report_text(d, false);
  const std::size_t n = d.order_notes.size();
  EXPECT_EQ(d.order_notes[n - 2].find("the orders that explain this request were checked against the log only up to "
                                      "the bound of 64 orders put back"),
            0u)
      << report_text(d, false);
  EXPECT_EQ(d.order_notes[n - 1],
            "no order that explains this request explains request 1 of the log: was the program changed between runs?");
}

// The search run on these readings with the colours of the solver's first
// attempt: true when it finds the order as stored (up to a turn or mirror
// image of the whole cube), the simplest of all, so that searched anyway
// the doctor would blame no other order.
bool stored_order_found(const std::vector<int>& v) {
  int r[54], g[54], b[54];
  for (int j = 0; j < 54; ++j) r[j] = v[3 * j], g[j] = v[3 * j + 1], b[j] = v[3 * j + 2];
  int colours[24][54];
  pooled_colours(r, g, b, colours);
  bool stored = false;
  order_caps caps{order_search_cap, order_fit_cap, order_group_cap};
  const order_search s = search_reading_orders(colours[0], caps, [&](const reading_order& from) {
    for (int t = 0; t < whole_cube_turns && !stored; ++t) {
      bool same = true;
      for (int j = 0; j < 54 && same; ++j) same = from[j] == turned_facelet(t, j);
      stored = same;
    }
    return true;
  });
  return !s.cut && stored;
}

TEST(DoctorOrder, CleanScansAndWrongCubesDrawNoProgramFinding) {
  // The doctor does not search an accepted scan, nor one whose readings
  // make real pieces where they stand; the search itself, run on them
  // anyway, finds the order as stored, which has no parts at all.
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    const doctor_report d = diagnose_made(seed, "");
    EXPECT_EQ(d.outcome, 3) << seed;
    EXPECT_TRUE(d.order.empty()) << seed;
  }
  for (uint64_t seed = 1; seed <= 12; ++seed) EXPECT_TRUE(stored_order_found(made_scan(seed, ""))) << seed;
  for (sim_fault f : {sim_fault::twist, sim_fault::flip, sim_fault::misread})
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      const doctor_report d = diagnose_made(seed, "", f);
      EXPECT_NE(d.outcome, 3);
      EXPECT_TRUE(d.order.empty()) << fault_name(f) << " seed " << seed << "\n" << report_text(d, false);
      if (f != sim_fault::misread && seed <= 4) {
        EXPECT_TRUE(stored_order_found(made_scan(seed, "", f))) << fault_name(f) << " seed " << seed;
      }
    }
}

}  // namespace
namespace {

TEST(DoctorOrder, EveryTurnAndMirrorImageOfTheCubeIsAccepted) {
  // The solver names faces by their centres: the readings of a good scan
  // put back in any turn or mirror image of the whole cube are accepted.
  const std::vector<int> v = made_scan(1, "");
  int r[54], g[54], b[54];
  for (int j = 0; j < 54; ++j) r[j] = v[3 * j], g[j] = v[3 * j + 1], b[j] = v[3 * j + 2];
  for (int t = 0; t < whole_cube_turns; ++t) {
    reading_order from;
    for (int j = 0; j < 54; ++j) from[j] = turned_facelet(t, j);
    int rr[54], gg[54], bb[54], attempt = 0;
    undo_order(from, r, rr);
    undo_order(from, g, gg);
    undo_order(from, b, bb);
    EXPECT_EQ(response_of_readings(rr, gg, bb, attempt), 3) << t;
    EXPECT_EQ(t == 0, from == order_of({})) << t;
  }
}

}  // namespace
