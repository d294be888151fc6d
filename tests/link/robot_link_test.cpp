// The robot side of the file protocol: reading numbers back from the files
// and telling a move list from a scan-error dump.
#include "link/robot_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "colour/colour_names.h"
#include "host/host_link.h"
#include "link/file_text.h"
#include "scratch_dir.h"

namespace {

TEST(RobotLinkTest, ParseNumbersAcceptsWhiteSpaceOnly) {
  EXPECT_EQ(parse_numbers("2\r4\r2\r0\r0\r-1\r0\r"), (std::vector<long long>{2, 4, 2, 0, 0, -1, 0}));
  EXPECT_EQ(parse_numbers(" \t+7\n\n-8 "), (std::vector<long long>{7, -8}));
  EXPECT_TRUE(parse_numbers("").empty());
  // Each entry fails for its own reason: trailing letters, a word after good numbers, a sign with
  // no digits, two signs, and 23 digits, which overflow a long long.
  for (const char* bad : {"4xyz", "1 2 three", "-", "+-3", "99999999999999999999999"})
    EXPECT_THROW(parse_numbers(bad), std::runtime_error) << bad;
}

TEST(RobotLinkTest, DataTextEndsEveryNumberWithACarriageReturn) {
  EXPECT_EQ(data_text(std::vector<int>{}), "");
  EXPECT_EQ(data_text(std::vector<int>{7}), "7\r");
  EXPECT_EQ(data_text(std::vector<int>{240, -1, 0}), "240\r-1\r0\r");
}

TEST(RobotLinkTest, ReadFileGivesTheBytesOrSaysItCannot) {
  scratch_dir dir;
  // The explicit length keeps the zero byte and the x after it; built from the literal alone, the
  // string would end at three bytes.
  const std::string bytes("1\r\n\0x", 5);
  dir.write("f", bytes);
  EXPECT_EQ(read_file(dir / "f"), bytes);
  EXPECT_EQ(read_file_if_any(dir / "f"), bytes);
  EXPECT_EQ(read_file_if_any(dir / "missing"), std::nullopt);
  EXPECT_THROW(read_file(dir / "missing"), std::runtime_error);
}

TEST(RobotLinkTest, MoveListsAndDumpsAreToldApart) {
  // A count, then three numbers per move: face, turn and a closing 0. Here 2 announces 4 2 0 and 0
  // -1 0, seven numbers in all.
  const std::vector<long long> two_moves{2, 4, 2, 0, 0, -1, 0};
  auto m = parse_moves(two_moves);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->size(), 2u);
  EXPECT_EQ((*m)[1].face, 0);
  EXPECT_EQ((*m)[1].turn, -1);
  EXPECT_EQ(moves_text(*m), "2 moves: 4:2 0:-1");
  EXPECT_FALSE(parse_dump(two_moves));

  // In order: no count, a count of 2 with one move, face 6, turn 3, turn 0, a third number that is
  // not 0, and a negative count.
  const std::vector<long long> bad_moves[] = {
      {}, {2, 4, 2, 0}, {1, 6, 1, 0}, {1, 0, 3, 0}, {1, 0, 0, 0}, {1, 0, 1, 5}, {-1}};
  for (const auto& b : bad_moves) EXPECT_FALSE(parse_moves(b)) << b.size();

  // 55 is the leading 0, six centre letters from index 1 and 48 stickers from index 7, eight per
  // face, so sticker 47 gets 47 / 8 = 5.
  std::vector<long long> dump(55, 0);
  for (int f = 0; f < 6; ++f) dump[1 + f] = colour_letters[f];
  for (int i = 0; i < 48; ++i) dump[7 + i] = i / 8;
  auto d = parse_dump(dump);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->centre[2], 'o');
  EXPECT_EQ(d->sticker[47], 5);
  EXPECT_FALSE(parse_moves(dump));  // 55 numbers starting with 0 are no move list

  dump.pop_back();
  EXPECT_FALSE(parse_dump(dump));
}

TEST(RobotLinkTest, WaitsForAnOddNumberOnly) {
  scratch_dir dir;
  robot_link link(dir.path());
  // The folder is still empty, so there is no command file to read.
  EXPECT_FALSE(link.read_command());
  link.write_command(4);
  EXPECT_EQ(dir.read(cmd_fname), "4\r");
  EXPECT_EQ(link.read_command(), 4);
  EXPECT_FALSE(link.wait_response(std::chrono::milliseconds(30)));  // 4 is the robot's own command
  dir.write(cmd_fname, "7\r");
  EXPECT_EQ(link.wait_response(std::chrono::milliseconds(30)), 7);

  link.write_scan(std::vector<int>{1, -2, 3});
  EXPECT_EQ(dir.read(dat_fname), "1\r-2\r3\r");
  EXPECT_EQ(link.read_data(), (std::vector<long long>{1, -2, 3}));
}

}  // namespace
