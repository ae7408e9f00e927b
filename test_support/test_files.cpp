/*
 * Reads whole files and manages a fresh directory under /tmp whose path and file helpers make
 * parent directories on demand; the destructor removes the whole tree.
 */
#include "test_support/test_files.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace suite {

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

TemporaryDirectory::TemporaryDirectory() {
  char pattern[] = "/tmp/suite_test.XXXXXX";
  // When mkdtemp fails, path_ stays empty and the destructor removes nothing.
  if (::mkdtemp(pattern) != nullptr) path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::path(const std::string& name) const {
  const std::filesystem::path full = std::filesystem::path(path_) / name;
  std::error_code ignored;
  // Errors are ignored, so a name whose parents cannot be made still yields its path.
  std::filesystem::create_directories(full.parent_path(), ignored);
  return full.string();
}

std::string TemporaryDirectory::file(const std::string& name, const std::string& bytes) const {
  const std::string full = path(name);
  std::ofstream(full, std::ios::binary) << bytes;
  return full;
}

}  // namespace suite
