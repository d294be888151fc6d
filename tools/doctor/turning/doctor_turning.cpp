/*
 * Explains a check scan by the answer the robot was given just before it. It reads the previous
 * request back from the log, recovers the move list or lists that request may have produced, and
 * compares the cube they leave with the scanned one. If they differ, the named turning mistakes
 * are tried first, and the much wider search over conventions runs only when none of them fits.
 * All results gather in one doctor_turning, whose findings are sentences in the order they will be
 * read. add_turning then copies that finished record into the report, so it has to come after
 * check_robot_turning.
 */
#include "doctor/turning/doctor_turning.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "colour/colour_names.h"
#include "cube/cube_map.h"
#include "sim/turn_mistake.h"

namespace {

// Processor time rather than elapsed time, so waiting is not counted; the notes in add_turning
// name it that way.
double ms_since(std::clock_t c0) { return 1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC; }

// "move 3 (1:-1, made as 1:1)": the first move the mistake changed.
std::string where_it_mattered(const turn_mistake& m, const std::vector<robot_move>& told, int i) {
  // i counts from 0 and the text from 1: i = 2 reads "move 3".
  std::string s = "move " + std::to_string(i + 1) + " (" + move_text(told[i]);
  if (m.kind == turn_kind::skip) return s + ", left out)";
  if (m.kind == turn_kind::stop) return s + ", never made)";
  // A skipped or never made move has no turn to show, so only the other kinds get this far and
  // need the made list beside the told one.
  const std::vector<robot_move> made = as_turned(m, told);
  return s + ", made as " + move_text(made[i]) + ")";
}

// Every face in its centre's colour: the solved cube, in whatever orientation.
bool shows_solved(const net_letters& l) {
  // Each face has nine letters with its centre last: for x = 13 the face is 1 and the centre is
  // letter 9 * 1 + 8 = 17. Comparing with the face's own centre is what makes the orientation
  // irrelevant.
  for (int x = 0; x < 54; ++x)
    if (l[x] != l[9 * (x / 9) + 8]) return false;
  return true;
}

// sscanf leaves n alone on a line that does not match, so the last matching line wins and -1 means
// that there was none. The caller treats -1 and 0 alike.
int logged_moves(const std::vector<std::string>& lines) {
  int n = -1;
  for (const std::string& l : lines) std::sscanf(l.c_str(), "Moves: %d", &n);
  return n;
}

std::string face_and_colour(int f, const net_letters& centres) {
  // The position of the letter in colour_letters is the index into colour_names, so both must keep
  // the same order. A null letter would match the string's terminator, which the *at test turns
  // away; an unknown letter too leaves just the face number.
  const char* at = std::strchr(colour_letters, centres[9 * f + 8]);
  return std::to_string(f) + (at && *at ? std::string(" (") + colour_names[at - colour_letters] + ")" : "");
}

// The answer the robot may have been told: the copied data file, the solved
// cube when the check scan shows it, else the replay of the search.
void recover_answers(doctor_turning& t, const cube& earlier, const std::optional<std::vector<robot_move>>& moves,
                     long replay_cap, cube& start) {
  // The answers start from the earlier cube, except in the solved branch below, which replaces
  // start together with the answers. The two must always belong together, because check_turning
  // and find_conventions apply one to the other.
  start = earlier;
  if (moves) {
    t.from_file = true;
    // A copied file outranks both other sources. A length that differs from the log is only
    // reported; the file's moves are still used.
    t.answers = {*moves};
    if (static_cast<int>(moves->size()) != t.moves)
      t.findings.push_back("the data file holds " + std::to_string(moves->size()) + " moves, the log says " +
                           std::to_string(t.moves) + ": was it copied after another answer?");
  } else if (t.earlier_response == 3 && shows_solved(t.scanned)) {
    // Every answer the robot could have got solved the earlier cube: compare
    // the solved cube, no replay needed.
    start = cube();
    // One answer of no moves, not an empty list of answers: the caller reads an empty list as a
    // replay that kept nothing.
    t.answers = {{}};
  } else {
    const std::clock_t c0 = std::clock();
    // The log gives only the number of moves, so the replay may keep several answers of that
    // length, and all of them stay candidates.
    t.replay = replay_answers(earlier, t.moves, replay_cap);
    t.replay_ms = ms_since(c0);
    t.replayed = true;
    t.answers = t.replay.answers;
  }
}

// Where the replay's cap ended it while it still kept answers of the logged
// length, the robot's answer may be one it never reached: "" otherwise.
// The same where the search of the ways of turning reached only some of the
// replay's answers.
std::string past_the_replay(const doctor_turning& t) {
  const std::string kept = std::to_string(t.answers.size()) + " answers of " + std::to_string(t.moves) + " moves";
  const std::string give = ": copy the data file right after the answer and give it with --moves";
  if (t.replayed && t.replay.capped)
    return (t.answers.size() == 1 ? "the answer of " + std::to_string(t.moves) + " moves the replay kept does not fit"
                                  : "none of the " + kept + " the replay kept fits") +
           ", but its cap ended it after " +
           std::to_string(t.replay.steps) + " steps while the search still kept answers of that length: the robot's "
           "answer may lie past the replay (a solver on a fast PC makes about 10 million steps in its 3 s)" + give +
           " (or replay further with --replay-steps)";
  // An answer is ruled out only once every stage that ran has searched it, so the count of the
  // two-at-once stage is used when that stage ran. With 40 answers kept and 10 reached, the
  // sentence says "none of the first 10 of the 40 answers".
  const int reached = t.conventions.two_at_once ? t.conventions.answers_searched_two : t.conventions.answers_searched;
  if (t.searched && reached < static_cast<int>(t.answers.size()))
    return "none of the first " + std::to_string(reached) + " of the " + kept + " the replay kept fits, and the "
           "search's cap left the others unsearched: the robot's answer may be one of them" + give;
  return "";
}

// When nothing fits: the replay's cap first, then more than one thing wrong
// with the closest fit, or a cube slipped or turned by hand.
void nothing_fits(doctor_turning& t, const std::string& tried) {
  std::vector<std::string>& f = t.findings;
  const closest_fit& c = t.conventions.closest;
  // While the robot's answer may be one that was never searched, the firm conclusion further down
  // would not hold, so the closest fit is offered here only under an "if" and the function stops.
  if (const std::string past = past_the_replay(t); !past.empty()) {
    f.push_back(past);
    if (c.found) f.push_back("if the robot's answer is one of those searched, more than one thing went wrong; " +
                             closest_sentence(c, t.answers[c.answer]));
    return;
  }
  // Reached only when no cap left candidates out; tried is the subject of "gives this cube", so
  // callers pass a phrase that reads on into it.
  f.push_back("more than one thing went wrong, or the cube slipped or was turned by hand between the scans: " +
              tried + " gives this cube");
  if (c.found) f.push_back(closest_sentence(c, t.answers[c.answer]));
}

// The named mistakes that fit, then, when none does, the conventions.
void name_mistakes(doctor_turning& t, const cube& start) {
  std::vector<std::string>& f = t.findings;
  const std::size_t fits = t.check.fits.size();
  if (fits > 1)
    f.push_back(std::to_string(fits) + " turning mistakes give exactly this cube, and the check scan cannot tell "
                "them apart:");
  // fit.answer is an index into t.answers, so that list must stay as it was when check_turning
  // ran.
  for (const turn_fit& fit : t.check.fits) {
    const std::vector<robot_move>& told = t.answers[fit.answer];
    std::string s = turn_mistake_sentence(fit.mistake) + "; it first mattered at " +
                    where_it_mattered(fit.mistake, told, fit.first_move);
    if (t.answers.size() > 1)
      s += " (the replay found " + std::to_string(t.answers.size()) + " answers of " + std::to_string(t.moves) +
           " moves; this fits " + std::to_string(fit.answers_fitting) + " of them)";
    f.push_back(s);
  }
  // A named mistake is the simpler explanation, so one fit is enough to spare the costly search.
  if (fits > 0) return;
  // The convention search compares against t.check.target, so without a known target it cannot
  // run.
  if (!t.check.target_known) {
    nothing_fits(t, "no single turning mistake");
    return;
  }
  const std::clock_t c0 = std::clock();
  t.conventions = find_conventions(start, t.answers, t.check.target);
  t.search_ms = ms_since(c0);
  // Must be set before nothing_fits is called: past_the_replay reads it to decide whether the
  // search's counts mean anything.
  t.searched = true;
  const std::vector<convention_fit>& cf = t.conventions.fits;
  if (cf.empty()) {
    nothing_fits(t, "no consistent way of turning the answer (faces numbered or held another way, turn values "
                    "made another way, a move left out, an early stop), nor a move left out or an early stop on top "
                    "of one, nor two faces each turning its own way,");
    return;
  }
  if (t.conventions.two_at_once)
    f.push_back("two things went wrong at once:");
  if (cf.size() > 1)
    f.push_back(std::to_string(cf.size()) + " ways of turning give exactly this cube, and the check scan cannot tell "
                "them apart (simplest first):");
  // The fits come simplest first, so the four printed are the likeliest to help; with 7 fits the
  // line after them says "and 3 more".
  for (std::size_t i = 0; i < cf.size() && i < 4; ++i)
    f.push_back(convention_sentence(cf[i], t.answers[cf[i].answer]));
  if (cf.size() > 4) f.push_back("and " + std::to_string(cf.size() - 4) + " more");
}

}  // namespace

// Finds a single edge flipped or corner twisted in its own place and returns the sentence for it,
// or "" for any other cube. Stickers hold face numbers, so one is home when it equals the face it
// lies on; centres serves only to name the colours.
std::string twisted_piece(const cube& c, const net_letters& centres) {
  // The wrong stickers, which must be those of one piece.
  std::vector<int> wrong;
  for (int f = 0; f < 6; ++f)
    for (int p = 0; p < 8; ++p)
      if (c.sticker[f][p] != f) wrong.push_back(8 * f + p);
  // A flipped edge shows two wrong stickers and a twisted corner three; no other count can be one
  // piece turned in place.
  if (wrong.size() != 2 && wrong.size() != 3) return "";
  const int f = wrong[0] / 8, p = wrong[0] % 8;
  const face_map& fm = cm.fm[f];
  // Edge 2k+1 touches ring neighbour k; corner 2k touches neighbours k-1 and k.
  std::vector<int> faces = {f};
  // Edge p = 5 gives neighbour (5 - 1) / 2 = 2. Corner p = 0 gives neighbours (0 + 3) % 4 = 3 and
  // 0, where adding 3 steps back by one without going negative.
  if (p % 2) faces.push_back(fm.dir((p - 1) / 2));
  else faces.push_back(fm.dir((p / 2 + 3) % 4)), faces.push_back(fm.dir(p / 2 % 4));
  // Rejects an edge position with three wrong stickers or a corner position with two.
  if (faces.size() != wrong.size()) return "";
  // Each of its stickers lies on one of its faces and shows another of them.
  for (int x : wrong) {
    const int g = x / 8, v = c.sticker[g][x % 8];
    bool on = false, shows = false;
    for (int h : faces) on = on || h == g, shows = shows || h == v;
    if (!on || !shows) return "";
  }
  std::string names;
  for (std::size_t i = 0; i < faces.size(); ++i)
    names += (i == 0 ? "" : i + 1 == faces.size() ? " and " : ", ") + face_and_colour(faces[i], centres);
  return std::string(p % 2 ? "the edge of faces " : "the corner of faces ") + names + " is " +
         (p % 2 ? "flipped" : "twisted") + " in place and every other piece is home: turn it back by hand";
}

// Throws when the file cannot be opened or holds no move list, so a caller never gets a missing
// list as an empty one.
std::vector<robot_move> moves_from_data_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::optional<std::vector<robot_move>> m = parse_moves(parse_numbers(ss.str()));
  if (!m) throw std::runtime_error(path + " holds no move list (copy the data file right after the answer)");
  return *m;
}

// Has three kinds of result. If applies stays false there was no turning to judge; if skipped is
// set there was, but the cubes cannot be compared; otherwise findings holds the verdict.
doctor_turning check_robot_turning(std::string_view log_text, int n, const doctor_report& later,
                                   const std::optional<std::vector<robot_move>>& moves, long replay_cap) {
  doctor_turning t;
  t.later_request = n;
  for (int x = 0; x < 54; ++x) t.scanned[x] = later.letters[x];
  // The first request has no earlier answer to check.
  if (n < 2) return t;
  const doctor_scan earlier_scan = scan_from_log(log_text, n - 1, "log");
  t.earlier_response = earlier_scan.logged_response;
  if (t.earlier_response != 3 && t.earlier_response != 5) return t;
  // After an answer of no moves nothing was turned.
  const int moves_logged = logged_moves(earlier_scan.log_lines);
  if (moves_logged <= 0) return t;
  // Set only once an earlier answer with at least one move is certain; add_turning does nothing
  // without it.
  t.applies = true;
  t.earlier_request = n - 1;
  t.moves = moves_logged;
  const std::string before = "request " + std::to_string(n - 1) + " was answered with " + std::to_string(t.moves) +
                             (t.moves == 1 ? " move" : " moves");
  if (!later.refusal.empty() || !later.cls.pieces_legal) {
    t.skipped = before + ", but this check scan is a scan error: the cube the robot made cannot be compared";
    return t;
  }
  // The earlier request is solved again here. If the outcome differs from the logged one, a replay
  // of its search could not be trusted to give the robot's answer either.
  const doctor_report earlier = diagnose(earlier_scan);
  if (earlier.outcome != t.earlier_response) {
    t.skipped = before + ", but its replay answers " + std::to_string(earlier.outcome) + ", the log says " +
                std::to_string(t.earlier_response) + ": the log may come from another version of the solver";
    return t;
  }
  net_letters before_net{};
  for (int x = 0; x < 54; ++x) before_net[x] = earlier.letters[x];
  if (t.earlier_response == 5) t.piece = twisted_piece(later.c, t.scanned);

  recover_answers(t, earlier.c, moves, replay_cap, t.start);
  t.check = check_turning(t.start, before_net, t.answers, t.scanned);

  // recover_answers may already have added its warning about the file's length, so the branches
  // below insert their main sentence at the front and details follow at the end.
  std::vector<std::string>& f = t.findings;
  const std::string leave = t.earlier_response == 3 ? " (the solved cube)" : "";
  // The order of these tests matters: without matching centres no comparison means anything, and
  // without an answer there is no expected cube to compare with.
  if (!t.check.orientation_found) {
    f.insert(f.begin(), before + ", but the centres of this check scan are not its centres in any orientation of "
                        "the whole cube: the robot program scanned the faces in another order, or this is another "
                        "cube");
  } else if (t.answers.empty()) {
    f.insert(f.begin(), before + ", but the replay of its search kept no answer of that length within " +
                        std::to_string(t.replay.steps) + (t.replay.steps == 1 ? " step" : " steps") +
                        (t.replay.capped ? " (the replay's cap)" : "") +
                        ": copy the data file right after the answer and give it with --moves");
  } else if (t.check.as_expected) {
    f.insert(f.begin(), before + ", and this check scan shows the cube they leave" + leave +
                        ": the robot made them right");
  } else {
    f.insert(f.begin(), before + ", but this check scan is not the cube they leave" + leave);
    name_mistakes(t, t.start);
  }
  // Added whatever the verdict was, since turning one piece back by hand helps in each case.
  if (!t.piece.empty()) f.push_back(t.piece);
  return t;
}

// Splits the record in two: turning_notes tells how the result was reached, with step counts and
// times, and turning holds the sentences about the robot itself.
void add_turning(doctor_report& d, const doctor_turning& t) {
  if (!t.applies) return;
  d.turning_after = t.earlier_request;
  if (t.replayed) {
    d.turning_notes.push_back(
        "the replay of request " + std::to_string(t.earlier_request) + "'s search kept " +
        std::to_string(t.answers.size()) + (t.answers.size() == 1 ? " answer" : " answers") + " of " +
        std::to_string(t.moves) + " moves in " + std::to_string(t.replay.steps) +
        (t.replay.steps == 1 ? " step (" : " steps (") +
        std::to_string(static_cast<long>(t.replay_ms + 0.5)) + " ms of processor time)" +
        (t.replay.capped ? ", when the cap ended it" : ""));
  }
  if (t.from_file) d.turning_notes.push_back("the answer as the copied data file holds it");
  if (t.searched) {
    // The cap is mentioned only when it cut something off: with 10 of 40 answers searched the note
    // adds "on the first 10 of the 40 answers".
    const int searched = t.conventions.answers_searched, all = static_cast<int>(t.answers.size());
    d.turning_notes.push_back("no named turning mistake fits: " + std::to_string(t.conventions.endings) +
                              " ways of turning tried in " + std::to_string(static_cast<long>(t.search_ms + 0.5)) +
                              " ms of processor time" +
                              (searched < all ? " on the first " + std::to_string(searched) + " of the " +
                                                    std::to_string(all) + " answers (the search's cap)"
                                              : "") +
                              (t.conventions.two_at_once
                                   ? ", two things at once among them" +
                                         (t.conventions.answers_searched_two < searched
                                              ? " on the first " + std::to_string(t.conventions.answers_searched_two) +
                                                    " answers (their cap)"
                                              : std::string())
                                   : std::string()));
  }
  // A skipped comparison returned before any finding was made, so this line and the next never
  // both add text.
  if (!t.skipped.empty()) d.turning.push_back(t.skipped);
  d.turning.insert(d.turning.end(), t.findings.begin(), t.findings.end());
  // The expected cube is worth showing only when it is known and differs from the scan.
  d.show_should_have_made = t.check.orientation_found && !t.check.as_expected && !t.answers.empty();
  if (d.show_should_have_made)
    for (int x = 0; x < 54; ++x) d.should_have_made[x] = t.check.expected[x];
}
