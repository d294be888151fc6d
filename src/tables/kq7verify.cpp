// kq7verify: checks the four raw move tables stage0.bin .. stage3.bin in a
// directory against their contract; exit status 0 when they meet it.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tables/verify.h"

// Status 1 means the tables were read but fail the check, 2 that a file could not be opened.
int main(int argc, char** argv) {
  CLI::App app{"Checks the four move tables"};
  std::string dir = "tables";
  app.add_option("dir", dir, "Directory with stage0.bin .. stage3.bin")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  // bytes owns the contents and each view in t only points into it, so the vectors must stay
  // unchanged until verify_tables returns. All four are loaded first because it takes them in one
  // call.
  std::vector<unsigned char> bytes[4];
  kq7t::table_view t[4];
  for (int s = 0; s < 4; ++s) {
    std::string path = dir + "/stage" + std::to_string(s) + ".bin";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "kq7verify: cannot read %s\n", path.c_str());
      return 2;
    }
    // Stream buffer iterators copy raw bytes, where formatted reading would skip whitespace
    // values; an empty file gives a view of size 0.
    bytes[s].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    t[s].data = bytes[s].data();
    t[s].size = bytes[s].size();
  }
  kq7t::verify_report rep = kq7t::verify_tables(t);
  for (int s = 0; s < 4; ++s) {
    std::printf("stage %d lengths:", s);
    for (int n = 1; n < 18; ++n)
      if (rep.lengths[s][n]) std::printf(" %d:%lld", n, rep.lengths[s][n]);
    std::printf("\n");
  }
  for (const std::string& n : rep.notes) std::printf("note: %s\n", n.c_str());
  for (const std::string& e : rep.errors) std::printf("error: %s\n", e.c_str());
  std::printf(rep.ok() ? "tables meet the contract\n" : "tables do NOT meet the contract\n");
  return rep.ok() ? 0 : 1;
}
