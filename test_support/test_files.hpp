#pragma once
// For tests: files and directories that a test makes and reads.

#include <string>

namespace suite {

// The whole content of the file at `path`; empty when it cannot be read.
std::string read_file(const std::string& path);

// A fresh directory under /tmp, removed with everything in it at the end of
// the object's life.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  // The path of `name` inside, after making its parent directories.
  std::string path(const std::string& name) const;
  // Creates the file `name` holding `bytes` and gives its path.
  std::string file(const std::string& name, const std::string& bytes = "") const;

 private:
  std::string path_;
};

}  // namespace suite
