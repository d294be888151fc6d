#include "host/host_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "colour/scan_data.h"

void error(const char* msg) {
  std::fprintf(stderr, "ERROR: %s\n", msg);
  std::exit(1);
}

conv read_int(std::FILE* f, int* out) {
  int c;
  do {
    c = std::getc(f);
  } while (c != EOF && std::isspace(c));
  bool neg = false;
  if (c == '-' || c == '+') {
    neg = c == '-';
    c = std::getc(f);
  }
  if (c == EOF || !std::isdigit(c)) {
    if (c != EOF) std::ungetc(c, f);
    return conv::none;
  }
  // Accumulate with a ceiling just above the int range, so any length of
  // digits is consumed without overflowing the accumulator.
  const long long ceiling = static_cast<long long>(INT_MAX) + 2;
  long long v = 0;
  while (c != EOF && std::isdigit(c)) {
    if (v < ceiling) v = v * 10 + (c - '0');
    c = std::getc(f);
  }
  if (c != EOF) std::ungetc(c, f);
  if (neg) v = -v;
  if (v < INT_MIN || v > INT_MAX) return conv::out_of_int;
  *out = static_cast<int>(v);
  return conv::ok;
}

namespace {

// How long a data file that is a FIFO may keep the solver waiting for its
// writer, in milliseconds.
constexpr int fifo_wait_ms = 5000;

// Opens fname for reading. A regular file (or anything but a FIFO) opens as
// with fopen. A FIFO is opened without waiting for a writer: the solver waits
// at most wait_ms for data (or the writer's close) and then takes what the
// pipe holds, never blocking on it again.
std::FILE* open_for_read(const char* fname, int wait_ms) {
  const int fd = open(fname, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, wait_ms);
  } else {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  std::FILE* f = fdopen(fd, "r");
  if (!f) close(fd);
  return f;
}

// Opens fname for writing, created or truncated as with mode "w". A FIFO
// without a reader fails at once instead of waiting for one.
std::FILE* open_for_write(const char* fname) {
  const int fd = open(fname, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, "w");
  if (!f) close(fd);
  return f;
}

}  // namespace

int rx_cmd() {
  std::FILE* f = open_for_read(cmd_fname, 0);
  if (!f) return 1;
  int cmd = 1;
  if (read_int(f, &cmd) != conv::ok) cmd = 1;
  std::fclose(f);  // read only: nothing can be lost on close
  return cmd;
}

// Opens fname for writing; fatal with open_msg when that fails.
static std::FILE* open_written(const char* fname, const char* open_msg) {
  std::FILE* f = open_for_write(fname);
  if (!f) error(open_msg);
  return f;
}

// Closes a written file; a failed write earlier (stream error) or a failed
// close (buffered data not stored) is fatal with write_msg.
static void close_written(std::FILE* f, const char* write_msg) {
  bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0) failed = true;
  if (failed) error(write_msg);
}

void tx_rsp(int rsp) {
  std::FILE* f = open_written(cmd_fname, "tx_rsp: unable to open file");
  if (std::fprintf(f, "%d\r", rsp) < 0) error("tx_rsp: unable to write file");
  close_written(f, "tx_rsp: unable to write file");
}

rgb_scan read_rgb_colors() {
  std::FILE* f = open_for_read(dat_fname, fifo_wait_ms);
  if (!f) error("read_rgb_colors: unable to open file");
  const rgb_scan s = read_rgb_stream(f);
  std::fclose(f);  // read only: nothing can be lost on close
  return s;
}

rgb_scan read_rgb_stream(std::FILE* f) {
  rgb_scan s;
  int* const chan[3] = {r, g, b};
  bool more = true;  // the first failed conversion ends the reading
  for (int j = 0; j < n_facelets; ++j) {
    for (int c = 0; c < 3; ++c) {
      int v = 0;
      if (more) {
        conv res = read_int(f, &v);
        if (res == conv::none) {
          more = false;
          v = 0;
        } else {
          ++s.n_read;
          if (res == conv::out_of_int || v < 0 || v > max_reading) {
            if (s.bad_facelet < 0) s.bad_facelet = j;
            v = 0;
          }
        }
      }
      chan[c][j] = v;
    }
    if (r[j] > s.r_max) s.r_max = r[j];
    if (g[j] > s.g_max) s.g_max = g[j];
    if (b[j] > s.b_max) s.b_max = b[j];
  }
  return s;
}

void write_moves(int n, const int* face, const int* turn) {
  const char* wmsg = "write_moves: unable to write file";
  std::FILE* f = open_written(dat_fname, "write_moves: unable to open file");
  if (std::fprintf(f, "%d\r", n) < 0) error(wmsg);
  std::printf("Moves: %d\n", n);
  for (int i = 0; i < n; ++i)
    if (std::fprintf(f, "%d\r%d\r%d\r", face[i], turn[i], 0) < 0) error(wmsg);
  close_written(f, wmsg);
}

void write_cube(const unsigned char* centre, const unsigned char* sticker) {
  const char* wmsg = "write_cube: unable to write file";
  std::FILE* f = open_written(dat_fname, "write_cube: unable to open file");
  // An empty move list first, so a peer that only reads the count sees 0.
  if (std::fwrite("0\r", 1, 2, f) != 2) error(wmsg);
  for (int i = 0; i < 6; ++i)
    if (std::fprintf(f, "%d\r", centre[i]) < 0) error(wmsg);
  for (int i = 0; i < 48; ++i)
    if (std::fprintf(f, "%d\r", sticker[i]) < 0) error(wmsg);
  close_written(f, wmsg);
}
