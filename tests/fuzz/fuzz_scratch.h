#pragma once
// Set-up shared by the fuzz targets: a scratch working directory for the
// protocol files and standard output to /dev/null (the solver logs every
// request there). A failed check of a target calls fuzz_fail, which aborts
// so libFuzzer keeps the input as a crash.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Relative paths on the command line (corpus directories, files to replay,
// -artifact_prefix= and -dict=) are made absolute first, since libFuzzer
// reads them after this change of directory.
inline void fuzz_enter_scratch(int* argc, char*** argv) {
  static std::string cwd = std::filesystem::current_path().string() + "/";
  static std::vector<std::string> args;
  args.reserve(*argc);
  for (int i = 1; i < *argc; ++i) {
    std::string a = (*argv)[i];
    size_t at = 0;
    if (a.rfind("-artifact_prefix=", 0) == 0 || a.rfind("-dict=", 0) == 0) at = a.find('=') + 1;
    else if (a[0] == '-') continue;
    if (at < a.size() && a[at] != '/') {
      a.insert(at, cwd);
      args.push_back(a);
      (*argv)[i] = args.back().data();
    }
  }
  char tmpl[] = "/tmp/kq7fuzz.XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) std::abort();
  const int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, 1) < 0) std::abort();
  close(null);
}

[[noreturn]] inline void fuzz_fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

#define FUZZ_CHECK(e) \
  do {                \
    if (!(e)) fuzz_fail(#e); \
  } while (0)

// Replaces the file with the bytes.
inline void fuzz_write_file(const char* name, const unsigned char* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
}
