#include "host/host_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "colour/scan_data.h"

void error(const char* msg) {
  std::fprintf(stderr, "ERROR: %s\n", msg);
  std::exit(1);
}

conv read_int(std::FILE* f, int* out) {
  struct stream_source {
    std::FILE* f;
    int get() { return std::getc(f); }
    void unget(int c) {
      if (c != EOF) std::ungetc(c, f);
    }
  } src{f};
  return convert_int(src, out);
}

namespace {

// How long a data file that is a FIFO may keep the solver waiting for its
// writer, in milliseconds.
constexpr int fifo_wait_ms = 5000;

// A FIFO read as a stream: every read waits for more data until the writer
// closes its end or the deadline passes, so a scan written in pieces is read
// whole and a silent writer cannot hold the solver beyond the deadline. One
// is open at a time (the command and the data file are read one after the
// other and closed at once), so it lives in static storage.
struct fifo_source {
  int fd = -1;
  timespec deadline{};
};
fifo_source fifo;

// Milliseconds from now to the deadline, 0 once it has passed.
int ms_until(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long ms = (deadline.tv_sec - now.tv_sec) * 1000LL + (deadline.tv_nsec - now.tv_nsec) / 1000000;
  return ms > 0 ? static_cast<int>(ms) : 0;
}

ssize_t fifo_read(void* cookie, char* buf, size_t size) {
  const fifo_source& s = *static_cast<fifo_source*>(cookie);
  for (;;) {
    pollfd p{s.fd, POLLIN, 0};
    const int ready = poll(&p, 1, ms_until(s.deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;  // time is up: what came by now is all there is
    const ssize_t n = read(s.fd, buf, size);
    if (n >= 0) return n;  // 0: the writer has closed its end
    if (errno != EAGAIN && errno != EINTR) return 0;
  }
}

int fifo_close(void* cookie) {
  fifo_source& s = *static_cast<fifo_source*>(cookie);
  const int rc = close(s.fd);
  s.fd = -1;
  return rc;
}

// Opens fname for reading. A regular file (or anything but a FIFO) opens as
// with fopen. A FIFO is opened without waiting for a writer and read as a
// fifo_source: the solver takes what its writer puts into it within wait_ms,
// up to the writer's close.
std::FILE* open_for_read(const char* fname, int wait_ms) {
  const int fd = open(fname, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
    fifo.fd = fd;
    clock_gettime(CLOCK_MONOTONIC, &fifo.deadline);
    fifo.deadline.tv_sec += wait_ms / 1000;
    fifo.deadline.tv_nsec += (wait_ms % 1000) * 1000000L;
    if (fifo.deadline.tv_nsec >= 1000000000L) {
      fifo.deadline.tv_sec += 1;
      fifo.deadline.tv_nsec -= 1000000000L;
    }
    std::FILE* f = fopencookie(&fifo, "r", cookie_io_functions_t{fifo_read, nullptr, nullptr, fifo_close});
    if (!f) fifo_close(&fifo);
    return f;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
