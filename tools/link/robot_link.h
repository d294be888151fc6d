#pragma once
// The robot program's side of the file protocol, for the robot stand-in and
// the tests: write a scan and a command into the solver's directory, wait for
// the odd response, read the data file back and make sense of it.

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int scan_numbers = 162;  // 54 readings of red, green, blue

struct robot_move {
  int face = 0;  // 0..5
  int turn = 0;  // 1, 2 or -1
  bool operator==(const robot_move&) const = default;
};

// The scan-error dump: the classified centre bytes (colour letter codes) and
// the 48 sticker values (face numbers), face-major.
struct scan_dump {
  std::array<int, 6> centre{};
  std::array<int, 48> sticker{};
};

class robot_link {
 public:
  explicit robot_link(std::filesystem::path dir);

  std::filesystem::path cmd_path() const;
  std::filesystem::path dat_path() const;

  // Replaces the data file with the numbers, each followed by a carriage
  // return. Throws std::runtime_error when the file cannot be written.
  void write_scan(std::span<const int> numbers) const;

  // Replaces the command file with cmd. Throws when it cannot be written.
  void write_command(int cmd) const;

  // The first number of the command file, or none (missing, empty, text).
  std::optional<int> read_command() const;

  // Polls until the command file holds an odd number (a response) and
  // returns it; none when the timeout passes first.
  std::optional<int> wait_response(std::chrono::milliseconds timeout,
                                   std::chrono::milliseconds poll = std::chrono::milliseconds(10)) const;

  // Writes cmd and waits for the response.
  std::optional<int> exchange(int cmd, std::chrono::milliseconds timeout) const;

  // All numbers of the data file. Throws when it cannot be read or holds
  // anything but white space and numbers.
  std::vector<long long> read_data() const;

 private:
  std::filesystem::path dir_;
};

// The numbers as the robot program writes them: each followed by a carriage
// return.
std::string data_text(std::span<const int> numbers);

// Numbers separated by white space; throws std::runtime_error on anything else.
std::vector<long long> parse_numbers(std::string_view text);

// A scan from a file: exactly 162 numbers. Throws otherwise.
std::vector<int> read_scan_file(const std::filesystem::path& file);

// A data file read as a move list (count, then face, turn, 0 per move);
// none when the numbers are not one.
std::optional<std::vector<robot_move>> parse_moves(std::span<const long long> numbers);

// A data file read as a scan-error dump (0, 6 centres, 48 stickers); none when
// the numbers are not one.
std::optional<scan_dump> parse_dump(std::span<const long long> numbers);

// What a response number means, in a few words.
std::string_view response_meaning(int rsp);

// One move as text: "4:2".
std::string move_text(const robot_move& m);

// Moves as text: "2 moves: 4:2 0:-1".
std::string moves_text(std::span<const robot_move> moves);

