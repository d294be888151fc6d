// kq7tables: computes the four move tables and writes them as raw files
// stage0.bin .. stage3.bin, one record per position index.
#include <CLI/CLI.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "tables/search.h"
#include "tables/tables.h"

namespace {

using clk = std::chrono::steady_clock;

double seconds_since(clk::time_point t0) {
  return std::chrono::duration<double>(clk::now() - t0).count();
}

// Peak resident memory of this process so far, in MB (VmHWM).
long peak_mb() {
  // The mark covers the whole process and never falls, so a later stage's figure may stem from an
  // earlier one; -1 stands for a missing file or line.
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
  std::fclose(f);
  return kb < 0 ? -1 : kb / 1024;
}

// Prints a progress figure every few seconds while a stage runs.
class ticker {
 public:
  ticker(int stage, kq7t::progress& p, clk::time_point t0) : stage_(stage), p_(p), t0_(t0) {
    // Started in the body, when the members that loop uses, stop_ included, are already
    // initialised.
    th_ = std::thread([this] { loop(); });
  }
  ~ticker() {
    {
      // Setting stop_ under the lock keeps loop from testing it, missing the notify and sleeping
      // on; without the notify the join could wait up to three seconds.
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
    }
    cv_.notify_all();
    th_.join();
  }

 private:
  void loop() {
    std::unique_lock<std::mutex> l(m_);
    // wait_for gives false on a timeout, which prints a line, and true once stop_ is set, so a
    // stage shorter than three seconds prints none.
    while (!cv_.wait_for(l, std::chrono::seconds(3), [this] { return stop_; })) {
      long long d = p_.done, t = p_.total;
      std::printf("stage %d: %lld of %lld steps, %.1f s\n", stage_, d, t, seconds_since(t0_));
      std::fflush(stdout);
    }
  }
  int stage_;
  kq7t::progress& p_;
  clk::time_point t0_;
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::thread th_;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Computes the four move tables of the solver"};
  std::string out = "tables";
  unsigned hw = std::thread::hardware_concurrency();
  // hardware_concurrency may give 0 when the count is unknown.
  int threads = hw ? static_cast<int>(hw) : 1;
  app.add_option("-o,--out", out, "Directory for stage0.bin .. stage3.bin")->capture_default_str();
  app.add_option("-j,--threads", threads, "Worker threads")->capture_default_str()->check(CLI::Range(1, 256));
  std::vector<int> stages{0, 1, 2, 3};
  app.add_option("--stages", stages, "Stages to compute (all by default)")->check(CLI::Range(0, 3));
  CLI11_PARSE(app, argc, argv);

  std::error_code ec;
  // The error_code form reports through ec instead of throwing, and a directory that already
  // exists is no error.
  std::filesystem::create_directories(out, ec);
  kq7t::search_options opt;
  opt.threads = threads;
  auto t_all = clk::now();
  for (int s : stages) {
    std::printf("stage %d: start (%d threads)\n", s, threads);
    std::fflush(stdout);
    auto t0 = clk::now();
    kq7t::progress prog;
    std::vector<kq7t::solution> sols;
    {
      // The inner block joins the ticker before the table is made, so no progress line falls among
      // the results; prog outlives the ticker, which holds a reference to it.
      ticker tick(s, prog, t0);
      sols = kq7t::solve_stage(s, opt, prog);
    }
    std::vector<unsigned char> bytes = kq7t::make_table(s, sols);
    // Each stage is written before the next one starts, so a failure leaves the earlier files in
    // place.
    if (!kq7t::write_table(out, s, bytes)) {
      std::fprintf(stderr, "kq7tables: cannot write %s/stage%d.bin\n", out.c_str(), s);
      return 1;
    }
    // Room for lengths 0..17, 17 being the most moves a 9-byte record holds; the no_solution
    // marker is skipped because it must not be used as an index.
    int hist[18] = {};
    for (const kq7t::solution& x : sols)
      if (x.n != kq7t::no_solution) ++hist[x.n];
    std::printf("stage %d: lengths", s);
    for (int n = 1; n < 18; ++n)
      if (hist[n]) std::printf(" %d:%d", n, hist[n]);
    std::printf("\n");
    if (prog.us_enumerate + prog.us_sort + prog.us_pair > 0)
      std::printf("stage %d: thread time in the joins: enumeration %.1f s, sorting %.1f s, pairing %.1f s\n", s,
                  prog.us_enumerate / 1e6, prog.us_sort / 1e6, prog.us_pair / 1e6);
    std::printf("stage %d: done in %.1f s, %zu bytes, peak memory %ld MB\n", s, seconds_since(t0),
                bytes.size(), peak_mb());
    std::fflush(stdout);
  }
  std::printf("all stages: %.1f s, peak memory %ld MB\n", seconds_since(t_all), peak_mb());
  return 0;
}
