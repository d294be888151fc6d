/*
 * Reads whole files as unconverted bytes; read_file builds on read_file_if_any and turns its empty
 * result into an exception.
 */
#include "link/file_text.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

std::optional<std::string> read_file_if_any(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  // Tests the input stream, so an empty file gives an empty string and not none.
  if (in.bad()) return std::nullopt;
  return std::move(s).str();
}

std::string read_file(const std::filesystem::path& file) {
  std::optional<std::string> text = read_file_if_any(file);
  if (!text) throw std::runtime_error("cannot read " + file.string());
  return std::move(*text);
}
