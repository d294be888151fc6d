/*
 * Plays the robot's side of a protocol that runs through two files, one for the command or
 * response and one for the data. A scan is written first, then the command, and the command file
 * is polled until an odd number replaces the even command. The data file is then read as numbers,
 * and parse_moves or parse_dump checks its shape for the response received. File and number errors
 * throw, while a timeout or data of the wrong shape gives an empty optional.
 */
#include "link/robot_link.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "host/host_link.h"
#include "link/file_text.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a write that fails this late, as on a full disk, still shows in
  // the test below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

// The cast is needed because isspace is undefined for negative values, which a plain char above
// 127 may have.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// A carriage return ends each number, the last one included: 5 and 7 become "5\r7\r".
std::string data_text(std::span<const int> numbers) {
  std::string text;
  for (int v : numbers) text += std::to_string(v) + '\r';
  return text;
}

robot_link::robot_link(fs::path dir) : dir_(std::move(dir)) {}

fs::path robot_link::cmd_path() const { return dir_ / cmd_fname; }
fs::path robot_link::dat_path() const { return dir_ / dat_fname; }

void robot_link::write_scan(std::span<const int> numbers) const {
  write_file(dat_path(), data_text(numbers));
}

// Truncates the file, so a response left from an earlier exchange is gone before the wait begins.
void robot_link::write_command(int cmd) const { write_file(cmd_path(), std::to_string(cmd) + '\r'); }

std::optional<int> robot_link::read_command() const {
  std::ifstream in(cmd_path(), std::ios::binary);
  if (!in) return std::nullopt;
  long long v = 0;
  // An empty or half-written file, or a number outside int, counts as no command yet, so a poll
  // simply tries again.
  if (!(in >> v) || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<int> robot_link::wait_response(std::chrono::milliseconds timeout,
                                             std::chrono::milliseconds poll) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Commands are even and responses odd, so the robot's own command still lying in the file is
    // not taken for an answer. Comparing with 0 also works for negative odd numbers, whose
    // remainder is -1.
    if (auto c = read_command(); c && *c % 2 != 0) return c;
    // Tested after the read, so even a timeout of zero looks at the file once. The last sleep may
    // run past the end by up to one poll.
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(poll);
  }
}

std::optional<int> robot_link::exchange(int cmd, std::chrono::milliseconds timeout) const {
  write_command(cmd);
  return wait_response(timeout);
}

std::vector<long long> robot_link::read_data() const { return parse_numbers(read_file(dat_path())); }

// Accepts numbers separated by white space of any kind, so carriage returns and newlines both
// work. Empty or blank text gives an empty list, and the first bad token throws with its offset.
std::vector<long long> parse_numbers(std::string_view text) {
  std::vector<long long> out;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && is_space(text[i])) ++i;
    if (i == text.size()) return out;
    size_t start = i;
    if (text[i] == '+') ++i;  // from_chars takes '-' but not '+'
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
    size_t stop = static_cast<size_t>(end - text.data());
    // A number must end at white space or at the end of the text, so "12a" is refused. Having
    // skipped a plus, from_chars would accept the rest of "+-5", hence the last test.
    if (ec != std::errc() || (stop < text.size() && !is_space(text[stop])) ||
        (text[start] == '+' && text[i] == '-'))
      throw std::runtime_error("not a number at offset " + std::to_string(start) + ": \"" +
                               std::string(text.substr(start, 12)) + "\"");
    out.push_back(v);
    i = stop;
  }
}

std::vector<int> read_scan_file(const fs::path& file) {
  std::vector<long long> n = parse_numbers(read_file(file));
  // The count is checked before the values, so a file that is cut short is reported as such.
  if (n.size() != scan_numbers)
    throw std::runtime_error(file.string() + ": " + std::to_string(n.size()) +
                             " numbers, a scan has " + std::to_string(scan_numbers));
  std::vector<int> out;
  for (long long v : n) {
    if (v < INT32_MIN || v > INT32_MAX) throw std::runtime_error(file.string() + ": number out of range");
    out.push_back(static_cast<int>(v));
  }
  return out;
}

std::optional<std::vector<robot_move>> parse_moves(std::span<const long long> numbers) {
  if (numbers.empty() || numbers[0] < 0) return std::nullopt;
  const long long n = numbers[0];
  // The first number is the move count and three numbers follow per move, so 2 moves need exactly
  // 7 numbers. A lone 0 is a valid empty list, which differs from none.
  if (static_cast<long long>(numbers.size()) != 1 + 3 * n) return std::nullopt;
  std::vector<robot_move> moves;
  for (long long i = 0; i < n; ++i) {
    long long f = numbers[1 + 3 * i], t = numbers[2 + 3 * i], z = numbers[3 + 3 * i];
    // A move is a face from 0 to 5, a turn of 1, 2 or -1, and a 0. One bad move refuses the whole
    // list.
    if (f < 0 || f > 5 || (t != 1 && t != 2 && t != -1) || z != 0) return std::nullopt;
    moves.push_back({static_cast<int>(f), static_cast<int>(t)});
  }
  return moves;
}

std::optional<scan_dump> parse_dump(std::span<const long long> numbers) {
  // A dump is a leading 0, six centres and 48 stickers, 55 numbers together.
  if (numbers.size() != 55 || numbers[0] != 0) return std::nullopt;
  scan_dump d;
  for (int i = 0; i < 6; ++i) d.centre[i] = static_cast<int>(numbers[1 + i]);
  for (int i = 0; i < 48; ++i) d.sticker[i] = static_cast<int>(numbers[7 + i]);
  // The values were narrowed to int above, but one outside a byte discards the dump here, so no
  // altered number gets out.
  for (long long v : numbers)
    if (v < 0 || v > 255) return std::nullopt;  // every dump value is a byte
  return d;
}

std::string_view response_meaning(int rsp) {
  switch (rsp) {
    case 1: return "ping answered";
    case 3: return "moves written, they solve the cube";
    case 5: return "moves written, they do not solve the cube";
    case 7: return "scan error: no usable cube, the dump shows what was seen";
    case 9: return "unrecognised command: the solver has stopped";
    default: return "not a response";
  }
}

// Face and turn as numbers: face 2 with turn -1 reads "2:-1".
std::string move_text(const robot_move& m) { return std::to_string(m.face) + ':' + std::to_string(m.turn); }

std::string moves_text(std::span<const robot_move> moves) {
  std::string s = std::to_string(moves.size()) + (moves.size() == 1 ? " move:" : " moves:");
  for (const robot_move& m : moves) s += ' ' + move_text(m);
  return s;
}
