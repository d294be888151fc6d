// The scan doctor on small fixtures made with the sensor model: the outcome
// it replays, the facelets it names and the sentence that tells the robot
// builder what to change; its reading of the solver's own log; its picture.
#include <gtest/gtest.h>
#include <expat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "host/solve_request.h"
#include "sim/random_cube.h"
#include "sim/robot_sim.h"
#include "sim/scan_mistake.h"
#include "doctor/scan_doctor.h"
#include "scratch_dir.h"
#include "sim/sensor_model.h"

namespace {

std::string numbers_text(const std::vector<int>& v) {
  std::string t;
  for (int x : v) t += std::to_string(x) + "\r";
  return t;
}

std::string scan_text(const cube& c, const sensor_model& m, sim_fault f = sim_fault::none) {
  return numbers_text(scan_numbers_of(c, m, f));
}

sensor_model typical(double brightness, uint64_t seed) {
  sensor_model m = typical_sensor(seed);
  m.brightness = brightness;
  return m;
}

bool has(const std::vector<std::string>& v, const std::string& part) {
  return std::any_of(v.begin(), v.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
}

std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<int> piece_facelets(const doctor_report& d) {
  std::vector<int> v;
  for (const doctor_piece& p : d.pieces) v.insert(v.end(), p.facelets.begin(), p.facelets.end());
  return sorted(v);
}

struct doctor_case {
  const char* name;
  std::string text;  // the data file
  int outcome;
  // The facelets the report names for this kind of fault, and which list
  // of the report names them.
  std::function<std::vector<int>(const doctor_report&)> named;
  std::vector<int> expected_named;
  std::string sentence;  // part of one finding
};

}  // namespace

class ScanDoctor : public testing::Test {};

TEST_F(ScanDoctor, ExplainsEachKindOfScan) {
  const cube c7 = seeded_cube(7);
  const cube c3 = seeded_cube(3);

  // A red corner sticker read almost orange and an orange one almost red:
  // the four reddest corner stickers are red, so the two change places.
  sensor_scan misread = scan_cube(cube(), sensor_model{});
  misread.r[0] = 238, misread.g[0] = 122, misread.b[0] = 40;     // face 0 (red) position 0
  misread.r[18] = 226, misread.g[18] = 86, misread.b[18] = 40;   // face 2 (orange) position 0
  std::vector<int> misread_numbers;
  for (int i = 0; i < 54; ++i) misread_numbers.insert(misread_numbers.end(), {misread.r[i], misread.g[i], misread.b[i]});

  // Readings of no cube at all: in whatever order they were stored, they
  // fall into no six colours.
  std::mt19937 gen(1);
  std::vector<int> noise_numbers(162);
  for (int& v : noise_numbers) v = std::uniform_int_distribution<int>(0, 400)(gen);

  piece_layout swapped = home_layout();
  std::swap(swapped.edge_at[0], swapped.edge_at[1]);

  auto none = [](const doctor_report&) { return std::vector<int>{}; };
  auto closest = [](const doctor_report& d) {
    return d.splits.empty() ? std::vector<int>{} : sorted({d.splits.front().a, d.splits.front().b});
  };
  auto fragile = [](const doctor_report& d) { return sorted(d.fragile); };
  auto suspects = [](const doctor_report& d) { return sorted(d.suspects); };
  // A refused scan names no decision; what it names is how much was read, or
  // the two centres that read alike.
  auto numbers_read = [](const doctor_report& d) { return std::vector<int>{d.scan.n_read}; };
  auto alike = [](const doctor_report& d) { return std::vector<int>{d.alike_f1, d.alike_f2}; };

  const doctor_case cases[] = {
      {"clean scan", scan_text(c7, typical(1, 1)), 3, fragile, {}, "the scan is good"},
      {"too bright", scan_text(c3, typical(4, 1)), 7, suspects, {4, 36, 45},
       "readings too bright: largest 994; move the sensor back or lower its gain"},
      {"dark", scan_text(c7, typical(0.25, 1)), 3, closest, {30, 37},
       "readings too dark: largest 68; move the sensor closer or raise its gain"},
      {"misread corner stickers", numbers_text(misread_numbers), 7, suspects, {0, 18},
       "most likely misread: face 0 position 0"},
      {"mirror-image corner", scan_text(with_fault(c7, sim_fault::misread), sensor_model{}), 7, piece_facelets,
       {2, 31, 38}, "corner at faces 0/3/4 reads green, yellow, red: its colours run the wrong way round"},
      {"twisted corner", scan_text(with_fault(c3, sim_fault::twist), sensor_model{}), 5, piece_facelets, {},
       "all pieces are present but the cube cannot be solved: a twisted corner"},
      {"flipped edge", scan_text(with_fault(c3, sim_fault::flip), sensor_model{}), 5, piece_facelets, {},
       "cannot be solved: a flipped edge"},
      {"two swapped edges", scan_text(cube_from_layout(swapped), sensor_model{}), 5, piece_facelets, {},
       "cannot be solved: two swapped pieces"},
      {"no cube at all", numbers_text(noise_numbers), 7, none, {},
       "of the 20 pieces are impossible, and the readings do not fall into six clear colours wherever they were "
       "stored"},
      {"cut-off scan", scan_text(c3, sensor_model{}, sim_fault::cut), 7, numbers_read, {100},
       "the robot program wrote 100 numbers, not 162; the solver counts the missing readings as 0 from face 3 "
       "position 6 on"},
      {"text in the scan", numbers_text({220, 60, 40}) + "12 ok", 7, numbers_read, {4},
       "the robot program wrote 4 numbers, not 162, then text the solver cannot read (\"ok\")"},
      {"reading out of range", scan_text(c3, sensor_model{}, sim_fault::range), 7, none, {},
       "the robot program wrote 40000 for face 2 position 2, outside 0..32767"},
      {"covered sensor", scan_text(c3, sensor_model{}, sim_fault::dark), 7, alike, {0, 1}, "every reading is 0"},
  };
  for (const doctor_case& c : cases) {
    SCOPED_TRACE(c.name);
    const doctor_report d = diagnose(scan_from_data(c.text, c.name));
    EXPECT_EQ(d.outcome, c.outcome);
    EXPECT_EQ(c.named(d), c.expected_named) << report_text(d, false);
    EXPECT_TRUE(has(d.findings, c.sentence)) << report_text(d, false);
  }
}

TEST_F(ScanDoctor, ReportSaysWhatTheClassificationMeansFirst) {
  // Each kind of classification result in the builder's words, with the
  // attempt as detail after them, and the key to the net's positions.
  const std::pair<std::string, std::string> cases[] = {
      {scan_text(seeded_cube(7), typical(1, 1)), "the colours were read as a real cube that can be solved, at the first try; detail: attempt 0 ("},
      {scan_text(with_fault(seeded_cube(3), sim_fault::twist), sensor_model{}),
       "the colours give real pieces, but no reading of them gave an arrangement that can be solved"},
      {scan_text(with_fault(seeded_cube(7), sim_fault::misread), sensor_model{}),
       "no reading of the colours gave a real cube (24 tries); the net shows the last, attempt 23 ("},
      {scan_text(seeded_cube(3), sensor_model{}, sim_fault::dark),
       "the colours still made a cube of it, but a refused scan is never solved; detail: attempt 0 ("},
  };
  for (const auto& [text, lead] : cases) {
    const std::string report = report_text(diagnose(scan_from_data(text, "scan")), false);
    EXPECT_NE(report.find("\n  " + lead), std::string::npos) << report;
    EXPECT_NE(report.find("positions on each face as drawn: 2 3 4 / 1 8 5 / 0 7 6, 8 the centre"), std::string::npos);
  }
}

TEST_F(ScanDoctor, OnlyAReadScanIsGood) {
  // The verdict of a good scan and the brightness advice never appear where
  // they do not belong.
  const doctor_report clean = diagnose(scan_from_data(scan_text(seeded_cube(7), typical(1.5, 2)), "clean"));
  EXPECT_EQ(clean.outcome, 3);
  EXPECT_TRUE(clean.pieces.empty());
  EXPECT_FALSE(has(clean.findings, "readings too"));
  const doctor_report mirror =
      diagnose(scan_from_data(scan_text(with_fault(seeded_cube(7), sim_fault::misread), typical(1.5, 2)), "m"));
  EXPECT_EQ(mirror.outcome, 7);
  EXPECT_FALSE(has(mirror.findings, "the scan is good"));
  EXPECT_FALSE(mirror.pieces.empty());
}

TEST_F(ScanDoctor, ReadsTheSolversOwnLog) {
  // Four requests served by the solver's own code in a scratch directory:
  // a scramble of two turns (3), a mirror-image corner (7), a cut-off scan
  // (7), a covered sensor (7, accepted at attempt 0 but refused). Their log
  // is what the doctor reads back.
  scratch_dir dir;
  cwd_guard cwd(dir.path());
  prepare_solve_request();
  cube turned;
  turned.rot(4, 2);
  turned.rot(0, -1);
  const std::string scans[4] = {scan_text(turned, typical(1, 3)),
                                scan_text(with_fault(seeded_cube(7), sim_fault::misread), typical(1, 3)),
                                scan_text(seeded_cube(3), sensor_model{}, sim_fault::cut),
                                scan_text(seeded_cube(3), sensor_model{}, sim_fault::dark)};
  int responses[4];
  testing::internal::CaptureStdout();
  for (int k = 0; k < 4; ++k) {
    dir.write("kq7dat.rtf", scans[k]);
    responses[k] = serve_solve_request();
  }
  const std::string log = "Twistrobo\nSource $Revision: 6620 $\nSolve time 3000ms\n" +
                          testing::internal::GetCapturedStdout();
  ASSERT_EQ(responses[0], 3);
  ASSERT_EQ(responses[1], 7);
  ASSERT_EQ(responses[2], 7);
  ASSERT_EQ(responses[3], 7);

  ASSERT_TRUE(looks_like_log(log));
  ASSERT_EQ(log_requests(log).size(), 4u);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const doctor_scan s = scan_from_log(log, k, "kq7_out.rtf");
    EXPECT_EQ(s.source, "kq7_out.rtf, request " + std::to_string(k) + " of 4");
    EXPECT_EQ(s.logged_response, responses[k - 1]);
    const doctor_report d = diagnose(s);
    EXPECT_EQ(d.outcome, responses[k - 1]);
    EXPECT_EQ(d.notes, std::vector<std::string>{"the replay gives the same log lines as the solver"});
  }
  // Accepted at attempt 0, the log holds the white-balanced readings only.
  EXPECT_TRUE(scan_from_log(log, 1, "log").balanced_only);
  EXPECT_FALSE(scan_from_log(log, 2, "log").balanced_only);
  EXPECT_TRUE(scan_from_log(log, 4, "log").balanced_only);
  const doctor_report cut = diagnose(scan_from_log(log, 3, "log"));
  EXPECT_TRUE(has(cut.findings, "the robot program wrote 100 numbers, not 162 (or text after them, such as a decimal point"));
  // The last request by default.
  const doctor_report last = diagnose(scan_from_log(log, 0, "log"));
  EXPECT_EQ(last.refusal, "Scan ambiguous: centres 0 and 1 read alike");
  EXPECT_TRUE(has(last.findings, "every reading is 0"));
  EXPECT_THROW(scan_from_log(log, 5, "log"), std::runtime_error);
  EXPECT_THROW(scan_from_log("Twistrobo\n", 0, "log"), std::runtime_error);
  EXPECT_FALSE(looks_like_log(scans[0]));
}

TEST_F(ScanDoctor, KeepsTheRequestsOfADamagedLogApart) {
  // Three requests served by the solver's own code: a clean scan (3), a scan
  // whose fourth number has decimals (7), another clean scan (3). Each
  // damage below spoils one request; the others keep their numbers.
  scratch_dir dir;
  cwd_guard cwd(dir.path());
  prepare_solve_request();
  // Cubes a turn or two from solved: the search ends at once.
  cube one, two;
  one.rot(1, 1);
  two.rot(4, 2);
  two.rot(0, -1);
  const std::string scans[3] = {scan_text(one, typical(1, 5)), "230\r240\r240\r40.5\r50\r60\r",
                                scan_text(two, typical(1, 6))};
  testing::internal::CaptureStdout();
  for (const std::string& text : scans) {
    dir.write("kq7dat.rtf", text);
    serve_solve_request();
  }
  const std::string log = "Twistrobo\n" + testing::internal::GetCapturedStdout();
  ASSERT_EQ(log_requests(log).size(), 3u);
  // From the log alone a number with decimals looks like a scan cut short.
  EXPECT_TRUE(has(diagnose(scan_from_log(log, 2, "log")).findings,
                  "the robot program wrote 4 numbers, not 162 (or text after them, such as a decimal point"));

  // Where part first stands in a request (its answer line ends it).
  auto nth = [&](int request, const std::string& part) {
    std::size_t at = 0;
    for (int k = 1; k < request; ++k) at = std::min({log.find("Solved\n", at), log.find("error?\n", at)}) + 1;
    return log.find(part, at);
  };
  auto without_line = [&](std::size_t at) { return log.substr(0, at) + log.substr(log.find('\n', at) + 1); };
  const std::size_t face0_of_2 = nth(2, "Face: 0 ");
  const std::size_t answer_of_1 = nth(1, "Solved");
  const std::size_t face2_of_3 = nth(3, "Face: 2 ");
  struct row {
    const char* name;
    std::string log;
    int damaged;
    std::string why;
  };
  const row rows[] = {
      {"a reading line missing", without_line(face0_of_2), 2, "its reading line 1 is of face 1, not face 0"},
      {"an answer line missing", without_line(answer_of_1), 1, "its answer line is missing"},
      {"cut in a reading line", log.substr(0, face2_of_3 + 40), 3, "log line with fewer than nine readings"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(log_requests(r.log).size(), 3u);
    for (int k = 1; k <= 3; ++k) {
      if (k == r.damaged) {
        EXPECT_THROW(scan_from_log(r.log, k, "log"), log_request_unreadable);
        continue;
      }
      const doctor_scan s = scan_from_log(r.log, k, "log");
      EXPECT_EQ(s.source, "log, request " + std::to_string(k) + " of 3");
      EXPECT_EQ(s.request, k);
      EXPECT_EQ(s.logged_response, k == 2 ? 7 : 3);
      EXPECT_TRUE(has(diagnose(s).notes, "request " + std::to_string(r.damaged) +
                                             " of the log is damaged (a line missing or cut: " + r.why));
    }
    // "The last" is the last whole request, and the scan says which (the
    // log's other requests are read against it).
    const doctor_scan last = scan_from_log(r.log, 0, "log");
    EXPECT_EQ(last.source, std::string("log, request ") + (r.damaged == 3 ? "2" : "3") + " of 3");
    EXPECT_EQ(last.request, r.damaged == 3 ? 2 : 3);
  }
}

TEST_F(ScanDoctor, NamesNumbersAsWritten) {
  // A reading with decimals stops the solver's reading at the point; a log
  // line with a reading no sensor gives (beyond an int too) is refused as the
  // solver refuses one in the data file, without overflowing anything.
  const std::vector<int> v = scan_numbers_of(seeded_cube(2), sensor_model{}, sim_fault::none);
  std::string log;
  for (int f = 0; f < 6; ++f) {
    log += "Face: " + std::to_string(f) + " ";
    for (int k = 0; k < 9; ++k) {
      const int x = 3 * (9 * f + k);
      const std::string red = x == 3 * 22 ? "99999999999" : std::to_string(v[x]);
      log += "[" + red + "," + std::to_string(v[x + 1]) + "," + std::to_string(v[x + 2]) + "]";
    }
    log += "\n";
  }
  log += "Scan error?\n";
  struct row {
    const char* name;
    doctor_scan scan;
    const char* refusal;
    const char* finding;
  };
  const row rows[] = {
      {"decimals", scan_from_data("230 240 240 40.000000 50 60\r", "d"), "Scan incomplete: 4 of 162 numbers",
       "reading 4 is 40.000000: the robot program must write whole numbers"},
      {"decimals first", scan_from_data("40.5\r", "d"), "Scan incomplete: 1 of 162 numbers",
       "reading 1 is 40.5: the robot program must write whole numbers"},
      {"one number", scan_from_data("40\r", "d"), "Scan incomplete: 1 of 162 numbers",
       "the robot program wrote 1 number, not 162"},
      {"log reading beyond an int", scan_from_log(log, 1, "log"), "Scan out of range: facelet 22",
       "the robot program wrote 99999999999 for face 2 position 4, outside 0..32767"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const doctor_report d = diagnose(r.scan);
    EXPECT_EQ(d.refusal.rfind(r.refusal, 0), 0u) << d.refusal;
    EXPECT_EQ(d.findings.front().rfind(r.finding, 0), 0u) << d.findings.front();
    EXPECT_FALSE(has(d.findings, "readings too")) << report_text(d, false);
  }
}

namespace {

// What an XML parser sees of the picture: well-formed or not, and the
// facelets of the net by their data-facelet attribute.
struct svg_seen {
  std::vector<int> facelets;
  std::map<std::string, std::map<int, std::string>> fill;  // by class, then facelet
  std::vector<int> rings;  // facelets ringed in their classified colour
  std::vector<int> marked_faces;  // faces marked as read in the wrong order
  int scripts = 0;
  int links = 0;
};

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attrs) {
  svg_seen& seen = *static_cast<svg_seen*>(data);
  const std::string el = name;
  if (el == "script" || el == "foreignObject") ++seen.scripts;
  bool facelet = false, mark = false;
  int index = -1, face = -1;
  std::string cls, fill;
  for (int i = 0; attrs[i]; i += 2) {
    const std::string key = attrs[i], value = attrs[i + 1];
    if (key == "class") cls = value;
    if (key == "fill") fill = value;
    if (key == "class" && value == "facelet") facelet = true;
    if (key == "data-facelet") index = std::stoi(value);
    if (key == "class" && value == "order-mark") mark = true;
    if (key == "data-face") face = std::stoi(value);
    if (key == "href" || key == "xlink:href" || value.find("url(http") != std::string::npos) ++seen.links;
  }
  if (facelet) seen.facelets.push_back(index);
  if (index >= 0 && cls != "classified") seen.fill[cls][index] = fill;
  if (cls == "classified") seen.rings.push_back(index);
  if (mark) seen.marked_faces.push_back(face);
}

}  // namespace

TEST_F(ScanDoctor, PictureIsWellFormedWithAllFacelets) {
  // The third scan's program read faces 1 and 3 in each other's place: the
  // picture marks those two faces and says how each was read.
  const std::vector<int> swapped =
      apply_order(order_of(parse_scan_mistake("swap:1:3")), scan_numbers_of(seeded_cube(7), typical(1, 1), sim_fault::none));
  const std::pair<std::string, std::vector<int>> cases[] = {
      {scan_text(with_fault(seeded_cube(7), sim_fault::misread), typical(1, 1)), {}},
      {scan_text(seeded_cube(3), sensor_model{}, sim_fault::cut) + "<&>\"x", {}},
      {numbers_text(swapped), {1, 3}}};
  for (const auto& [text, marked] : cases) {
    doctor_report d = diagnose(scan_from_data(text, "scan \"<&>\""));
    // A turning section with markup in its words and the two small nets.
    d.turning_after = 1;
    d.turning_notes = {"notes <&>"};
    d.turning = {"finding \"<&>\""};
    d.show_should_have_made = true;
    for (int x = 0; x < 54; ++x) d.should_have_made[x] = x % 9 == 4 ? '?' : d.letters[x];
    const std::string svg = report_svg(d);
    svg_seen seen;
    XML_Parser p = XML_ParserCreate("UTF-8");
    XML_SetUserData(p, &seen);
    XML_SetStartElementHandler(p, on_start);
    const bool ok = XML_Parse(p, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
    EXPECT_TRUE(ok) << XML_ErrorString(XML_GetErrorCode(p)) << " at line " << XML_GetCurrentLineNumber(p);
    XML_ParserFree(p);
    std::vector<int> all(54);
    for (int i = 0; i < 54; ++i) all[i] = i;
    EXPECT_EQ(sorted(seen.facelets), all);
    EXPECT_EQ(sorted(seen.marked_faces), marked);
    if (!marked.empty()) {
      EXPECT_NE(svg.find("face 1: read in face 3's place"), std::string::npos);
      EXPECT_NE(svg.find("face 3: read in face 1's place"), std::string::npos);
    }
    EXPECT_EQ(seen.scripts, 0);
    EXPECT_EQ(seen.links, 0);
  }
}

namespace {

svg_seen parse_svg(const std::string& svg) {
  svg_seen seen;
  XML_Parser p = XML_ParserCreate("UTF-8");
  XML_SetUserData(p, &seen);
  XML_SetStartElementHandler(p, on_start);
  EXPECT_EQ(XML_Parse(p, svg.data(), static_cast<int>(svg.size()), 1), XML_STATUS_OK);
  XML_ParserFree(p);
  return seen;
}

// A reading as the picture should fill it: the scan's largest reading full.
std::string fill_of_reading(int r, int g, int b, int largest) {
  char out[8];
  auto ch = [&](int v) { return std::min(255, 255 * v / largest); };
  std::snprintf(out, sizeof out, "#%02x%02x%02x", ch(r), ch(g), ch(b));
  return out;
}

}  // namespace

TEST_F(ScanDoctor, PictureFillsEachFaceletWithItsReading) {
  // Every face's centre stored first: the solver's lists mix centres with
  // stickers, so some readings are classified as another colour than they
  // show. The net fills each facelet with its reading and rings those in
  // their classified colour; beside the readings as stored, the readings put
  // back in the order found.
  const reading_order from = order_of(parse_scan_mistake("order:801234567"));
  const doctor_report d = diagnose(scan_from_data(
      numbers_text(apply_order(from, scan_numbers_of(seeded_cube(7), typical(1, 1), sim_fault::none))), "scan"));
  ASSERT_FALSE(d.order.empty());
  const svg_seen seen = parse_svg(report_svg(d));
  std::vector<int> rung;
  int r[54], g[54], b[54];
  undo_order(d.order.front().from, d.scan.r, r);
  undo_order(d.order.front().from, d.scan.g, g);
  undo_order(d.order.front().from, d.scan.b, b);
  for (int x = 0; x < 54; ++x) {
    SCOPED_TRACE(x);
    const std::string own = fill_of_reading(d.scan.r[x], d.scan.g[x], d.scan.b[x], d.largest);
    EXPECT_EQ(seen.fill.at("facelet").at(x), own);
    EXPECT_EQ(seen.fill.at("stored").at(x), own);
    EXPECT_EQ(seen.fill.at("put-back").at(x), fill_of_reading(r[x], g[x], b[x], d.largest));
    if (d.shows[x] != d.colour[x]) rung.push_back(x);
  }
  EXPECT_FALSE(rung.empty());
  EXPECT_EQ(sorted(seen.rings), rung);
  // Put back, the centres are where the sensor read them.
  for (int f = 0; f < 6; ++f) EXPECT_EQ(r[9 * f + 8], d.scan.r[9 * f]);
}
