#pragma once
// Whole files as text, for the tools and the tests: the one place they are
// read in one piece.

#include <filesystem>
#include <optional>
#include <string>

// The file's bytes. Throws std::runtime_error ("cannot read <file>") when it
// cannot be opened or read.
std::string read_file(const std::filesystem::path& file);

// The file's bytes, or none when it cannot be opened or read.
std::optional<std::string> read_file_if_any(const std::filesystem::path& file);
