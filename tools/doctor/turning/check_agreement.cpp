#include "doctor/turning/check_agreement.h"

#include <algorithm>

#include "doctor/doctor_words.h"
#include "sim/robot_sim.h"

namespace {

// A way of turning the robot program would have in every run.
struct turning_way {
  bool is_mistake = false;
  turn_mistake mistake;
  move_convention convention;  // the moves as told when neither is changed
  std::string words;
  std::vector<int> explains;  // the check scans it explains (their requests)
  bool same(const turning_way& o) const {
    return is_mistake == o.is_mistake && (is_mistake ? mistake == o.mistake : convention == o.convention);
  }
};

// The check scan shows a cube the answers can be compared with.
bool comparable(const doctor_turning& t) {
  return t.applies && t.skipped.empty() && t.check.orientation_found && t.check.target_known && !t.answers.empty();
}

// Some answer the robot may have been told, turned this way, leaves the cube
// of the check scan.
bool explains(const turning_way& w, const doctor_turning& t) {
  for (const std::vector<robot_move>& told : t.answers) {
    cube c;
    c.take_stickers(t.start);
    apply_moves(c, w.is_mistake ? as_turned(w.mistake, told) : as_made(w.convention, told));
    if (std::equal(&c.sticker[0][0], &c.sticker[0][0] + 48, &t.check.target.sticker[0][0])) return true;
  }
  return false;
}

void add_way(std::vector<turning_way>& ways, const turning_way& w) {
  if (std::none_of(ways.begin(), ways.end(), [&](const turning_way& o) { return o.same(w); })) ways.push_back(w);
}

// The ways each check scan names; a move left out or an early stop belongs
// to one run, not to the program.
std::vector<turning_way> ways_named(const std::vector<doctor_turning>& checks) {
  std::vector<turning_way> ways;
  add_way(ways, {false, {}, {}, "the robot made the moves right", {}});
  for (const doctor_turning& t : checks) {
    if (!comparable(t)) continue;
    for (const turn_fit& f : t.check.fits)
      if (f.mistake.kind != turn_kind::skip && f.mistake.kind != turn_kind::stop)
        add_way(ways, {true, f.mistake, {}, turn_mistake_sentence(f.mistake), {}});
    for (const convention_fit& f : t.conventions.fits)
      if (f.lost.kind == turn_kind::none)
        add_way(ways, {false, {}, f.convention, convention_sentence(f, t.answers[f.answer]), {}});
  }
  return ways;
}

std::string requests_words(const std::vector<int>& v) {
  std::vector<std::string> t;
  for (int k : v) t.push_back(std::to_string(k));
  return (v.size() == 1 ? "request " : "requests ") + join(t, ", ");
}

}  // namespace

check_agreement agree_over_checks(const std::vector<doctor_turning>& checks) {
  check_agreement a;
  std::vector<int> apart;
  for (const doctor_turning& t : checks) (comparable(t) ? a.compared : apart).push_back(t.later_request);
  if (!apart.empty())
    a.findings.push_back(std::string(apart.size() == 1 ? "the check scan of " : "the check scans of ") +
                         requests_words(apart) + " cannot be compared with the others (its own check says why)");
  if (a.compared.size() < 2) {
    a.findings.insert(a.findings.begin(), "fewer than two of the marked check scans can be compared: nothing to "
                                          "agree on");
    return a;
  }
  std::vector<turning_way> ways = ways_named(checks);
  for (turning_way& w : ways)
    for (const doctor_turning& t : checks)
      if (comparable(t) && explains(w, t)) w.explains.push_back(t.later_request);
  for (const turning_way& w : ways)
    if (w.explains.size() == a.compared.size()) a.common.push_back(w.words);
  const std::string all = "the check scans of " + requests_words(a.compared);
  std::vector<std::string> head;
  if (a.common.size() == 1) {
    head.push_back(all + " agree: " + a.common[0]);
  } else if (a.common.size() > 1) {
    head.push_back(all + " agree, and " + std::to_string(a.common.size()) + " ways of turning explain every one of "
                   "them; they cannot tell them apart:");
    head.insert(head.end(), a.common.begin(), a.common.end());
  } else {
    // The way that explains the most check scans, and those it leaves out.
    const turning_way& best = *std::max_element(ways.begin(), ways.end(), [](const turning_way& x, const turning_way& y) {
      return x.explains.size() < y.explains.size();
    });
    if (best.explains.empty()) {
      a.findings.insert(a.findings.begin(), "no way of turning that one check scan names explains another of " +
                                                requests_words(a.compared) + ": each check scan's own findings stand");
      return a;
    }
    std::vector<int> left;
    for (int k : a.compared)
      if (std::find(best.explains.begin(), best.explains.end(), k) == best.explains.end()) left.push_back(k);
    head.push_back("no one way of turning explains " + all + ": the way that explains the most (" +
                   requests_words(best.explains) + ") does not explain " + requests_words(left) +
                   ": was the robot program changed between runs, or did something else go wrong in that run? "
                   "That way: " + best.words);
  }
  a.findings.insert(a.findings.begin(), head.begin(), head.end());
  return a;
}
