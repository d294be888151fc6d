#pragma once
// A fresh directory for one test, removed with its contents afterwards, and
// small helpers for the files in it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "link/file_text.h"

class scratch_dir {
 public:
  scratch_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kq7test.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~scratch_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  void write(std::string_view name, std::string_view text) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + std::string(name));
  }
  // The file's bytes, or none when it cannot be opened.
  std::optional<std::string> read(std::string_view name) const {
    return read_file_if_any(path_ / name);
  }

 private:
  std::filesystem::path path_;
};

// Makes a directory the working directory for the guard's lifetime.
class cwd_guard {
 public:
  explicit cwd_guard(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~cwd_guard() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  cwd_guard(const cwd_guard&) = delete;
  cwd_guard& operator=(const cwd_guard&) = delete;

 private:
  std::filesystem::path old_;
};
