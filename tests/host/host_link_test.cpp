// The solver's side of the file protocol: command polling, scan reading with
// its limits, the exact bytes of every answer, and the fatal file errors.
#include "host/host_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "colour/scan_data.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class HostLinkTest : public ::testing::Test {
 protected:
  scratch_dir dir;
  cwd_guard cwd{dir.path()};
};

// The 162 numbers of a scan, number k holding base + k.
std::vector<int> numbered_scan(int base) {
  std::vector<int> v(162);
  for (int k = 0; k < 162; ++k) v[k] = base + k;
  return v;
}

// Numbers joined by a rotation of the separators a robot program may use.
std::string join(const std::vector<std::string>& nums) {
  static const char* seps[] = {" ", "\t", "\r\n", "\r", "\n  "};
  std::string s;
  for (size_t k = 0; k < nums.size(); ++k) s += nums[k] + seps[k % 5];
  return s;
}

std::vector<std::string> as_text(const std::vector<int>& v) {
  std::vector<std::string> out;
  for (int x : v) out.push_back(std::to_string(x));
  return out;
}

void fill_stale(int v) {
  for (int j = 0; j < n_facelets; ++j) r[j] = g[j] = b[j] = v;
}

TEST_F(HostLinkTest, RxCmdTakesTheFirstNumberOnlyWhenItFitsAnInt) {
  struct row {
    const char* content;  // nullptr: no command file
    int cmd;
  };
  const row rows[] = {
      {nullptr, 1},
      {"", 1},
      {"3\r", 3},
      {"hello", 1},
      {"4xyz", 4},
      {" \t\r\n6\r", 6},
      {"-2\r", -2},
      {"+8", 8},
      {"- 4", 1},
      {"x4", 1},
      {"0000000000000000000000004", 4},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 1},  // one past the int range: no command, never a wrapped value
      {"-2147483649", 1},
      {"4294967298", 1},  // would wrap to 2 in 32 bits
      {"99999999999999999999999999", 1},
  };
  for (const row& c : rows) {
    fs::remove(cmd_fname);
    if (c.content) dir.write(cmd_fname, c.content);
    EXPECT_EQ(rx_cmd(), c.cmd) << "command file: " << (c.content ? c.content : "(missing)");
  }
}

TEST_F(HostLinkTest, CompleteScanWithAnySeparators) {
  std::vector<int> scan = numbered_scan(100);
  dir.write(dat_fname, join(as_text(scan)) + "trailing text is never read");
  fill_stale(-9);
  rgb_scan s = read_rgb_colors();
  EXPECT_EQ(s.n_read, 162);
  EXPECT_EQ(s.bad_facelet, -1);
  for (int j = 0; j < n_facelets; ++j) {
    ASSERT_EQ(r[j], 100 + 3 * j);
    ASSERT_EQ(g[j], 101 + 3 * j);
    ASSERT_EQ(b[j], 102 + 3 * j);
  }
  EXPECT_EQ(s.r_max, 259);
  EXPECT_EQ(s.g_max, 260);
  EXPECT_EQ(s.b_max, 261);
}

TEST_F(HostLinkTest, ShortOrGarbledScanZeroesWhatItCouldNotConvert) {
  struct row {
    const char* name;
    std::string content;
    int n_read;
  };
  const row rows[] = {
      {"empty", "", 0},
      {"ten numbers", "5 6 7 5 6 7 5 6 7 40", 10},
      {"text after four", "5 6 7 40 x 9 9 9", 4},
      {"lone minus", "5 6 7 40 - 9", 4},
  };
  for (const row& c : rows) {
    dir.write(dat_fname, c.content);
    fill_stale(7777);  // the previous request's readings must not survive
    rgb_scan s = read_rgb_colors();
    EXPECT_EQ(s.n_read, c.n_read) << c.name;
    EXPECT_EQ(s.bad_facelet, -1) << c.name;
    int nonzero = 0;
    for (int j = 0; j < n_facelets; ++j) nonzero += (r[j] != 0) + (g[j] != 0) + (b[j] != 0);
    EXPECT_EQ(nonzero, c.n_read) << c.name;
    if (c.n_read >= 10) {
      EXPECT_EQ(r[3], 40) << c.name;
    } else if (c.n_read >= 4) {
      EXPECT_EQ(r[1], 40) << c.name;
      EXPECT_EQ(g[1], 0) << c.name;
    }
    EXPECT_EQ(s.r_max, c.n_read ? 40 : 1) << c.name;
    EXPECT_EQ(s.g_max, c.n_read ? 6 : 1) << c.name;
    EXPECT_EQ(s.b_max, c.n_read ? 7 : 1) << c.name;
  }
}

TEST_F(HostLinkTest, ReadingsOutsideTheRangeAreReportedAndStoredAsZero) {
  struct row {
    std::vector<std::pair<int, const char*>> bad;  // number index, text
    int bad_facelet;
  };
  const row rows[] = {
      {{{20, "-1"}}, 6},
      {{{50, "32768"}}, 16},
      {{{100, "4294967296"}}, 33},  // overflows int, fits a 64-bit long
      {{{161, "99999999999999999999999"}}, 53},
      {{{60, "-5"}, {12, "40000"}}, 4},  // the first facelet is reported
      {{{0, "32767"}, {1, "0"}}, -1},    // the range ends are readings
  };
  for (const row& c : rows) {
    std::vector<std::string> nums = as_text(numbered_scan(1));
    for (auto [k, text] : c.bad) nums[k] = text;
    dir.write(dat_fname, join(nums));
    rgb_scan s = read_rgb_colors();
    EXPECT_EQ(s.n_read, 162);
    EXPECT_EQ(s.bad_facelet, c.bad_facelet) << nums[c.bad[0].first];
    int* chan[3] = {r, g, b};
    for (auto [k, text] : c.bad) {
      int stored = chan[k % 3][k / 3];
      if (c.bad_facelet >= 0) EXPECT_EQ(stored, 0) << text;
      else EXPECT_EQ(std::to_string(stored), text);
    }
    // The maxima are taken over the stored values only.
    if (c.bad_facelet >= 0) {
      EXPECT_LE(std::max({s.r_max, s.g_max, s.b_max}), 162);
    } else {
      EXPECT_EQ(s.r_max, 32767);
    }
  }
}

TEST_F(HostLinkTest, MoveListBytes) {
  dir.write(dat_fname, std::string(500, 'x'));  // a longer old file is replaced whole
  const int face[] = {4, 0};
  const int turn[] = {2, -1};
  testing::internal::CaptureStdout();
  write_moves(2, face, turn);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Moves: 2\n");
  EXPECT_EQ(dir.read(dat_fname), "2\r4\r2\r0\r0\r-1\r0\r");

  testing::internal::CaptureStdout();
  write_moves(0, face, turn);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Moves: 0\n");
  EXPECT_EQ(dir.read(dat_fname), "0\r");
}

TEST_F(HostLinkTest, ScanErrorDumpBytes) {
  const unsigned char centre[6] = {'r', 'b', 'o', 'g', 'w', 'y'};
  unsigned char sticker[48];
  std::string stickers;
  for (int i = 0; i < 48; ++i) {
    sticker[i] = static_cast<unsigned char>((i * 5) % 6);
    stickers += std::to_string(sticker[i]) + "\r";
  }
  write_cube(centre, sticker);
  EXPECT_EQ(dir.read(dat_fname), "0\r114\r98\r111\r103\r119\r121\r" + stickers);
  EXPECT_EQ(stickers.substr(0, 8), "0\r5\r4\r3\r");

  const unsigned char high[6] = {255, 0, 128, 1, 2, 3};  // bytes are written unsigned
  write_cube(high, sticker);
  EXPECT_EQ(dir.read(dat_fname)->substr(0, 14), "0\r255\r0\r128\r1\r");
}

TEST_F(HostLinkTest, ResponseReplacesTheCommand) {
  dir.write(cmd_fname, "4 and a long tail of text\r\n");
  tx_rsp(9);
  EXPECT_EQ(dir.read(cmd_fname), "9\r");
  tx_rsp(-1);
  EXPECT_EQ(dir.read(cmd_fname), "-1\r");
}

// A failed open or a failed write of a written file ends the process with the
// routine's own message. A directory in place of the file stops the open; the
// full device accepts the open and fails the write, even for root.
TEST_F(HostLinkTest, WriteFailuresAreFatal) {
  struct row {
    const char* file;
    bool full;  // symlink to /dev/full; otherwise a directory
    void (*call)();
    const char* msg;
  };
  static const unsigned char bytes[48] = {};
  static const int moves[100] = {};
  const row rows[] = {
      {cmd_fname, false, [] { tx_rsp(3); }, "ERROR: tx_rsp: unable to open file"},
      {cmd_fname, true, [] { tx_rsp(3); }, "ERROR: tx_rsp: unable to write file"},
      {dat_fname, false, [] { write_moves(100, moves, moves); }, "ERROR: write_moves: unable to open file"},
      {dat_fname, true, [] { write_moves(100, moves, moves); }, "ERROR: write_moves: unable to write file"},
      {dat_fname, false, [] { write_cube(bytes, bytes); }, "ERROR: write_cube: unable to open file"},
      {dat_fname, true, [] { write_cube(bytes, bytes); }, "ERROR: write_cube: unable to write file"},
  };
  for (const row& c : rows) {
    fs::remove_all(c.file);
    if (c.full) fs::create_symlink("/dev/full", c.file);
    else fs::create_directory(c.file);
    EXPECT_EXIT(c.call(), testing::ExitedWithCode(1), c.msg);
    fs::remove_all(c.file);
  }
}

TEST_F(HostLinkTest, MissingDataFileIsFatal) {
  EXPECT_EXIT(read_rgb_colors(), testing::ExitedWithCode(1), "ERROR: read_rgb_colors: unable to open file");
}

// error() leaves through exit(), so output still in the buffer of a
// redirected standard output reaches its file.
TEST_F(HostLinkTest, ErrorFlushesStandardOutput) {
  const std::string log = (dir / "out.log").string();
  EXPECT_EXIT(
      {
        if (!std::freopen(log.c_str(), "w", stdout)) std::_Exit(3);
        std::printf("line before the error\n");
        error("bad cmp_fn");
      },
      testing::ExitedWithCode(1), "^ERROR: bad cmp_fn\n$");
  EXPECT_EQ(dir.read("out.log"), "line before the error\n");
}

}  // namespace
