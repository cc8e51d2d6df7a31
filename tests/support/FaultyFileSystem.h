#pragma once
// A file system that fails chosen operations, for tests of what survives a failing disk:
// the real file system underneath, with faults picked by operation, path pattern and count.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/foundation/FileSystem.h"

namespace tavemo::test {

class FaultyFileSystem : public platform::FileSystem {
 public:
  enum class Op { Read, ShortRead, Open, Write, Sync, Close, Rename, Link, Remove, CreateDirectories };

  struct Fault {
    Op op;
    // fnmatch(3) pattern against the whole path; "*" also crosses folders, so
    // "*tavemo.defaults.json*" takes in the temp files written beside it.
    std::string pattern;
    std::errc error = std::errc::io_error;
    int skip = 0;    // matching calls let through before the first failure
    int times = -1;  // failures after that (-1: every one)
    // Write: bytes that still fit before the failure, across every matching file (a disk
    // filling up). ShortRead: the bytes a read answers, without an error.
    std::size_t bytes = 0;
  };

  explicit FaultyFileSystem(std::shared_ptr<platform::FileSystem> real = platform::FileSystem::real());

  // A disk whose cache answers a sync at once (for tests of many writes, where the wait for
  // the platter is not what they are about).
  void setSyncsReachTheDisk(bool reach) { syncsReachTheDisk_ = reach; }

  void inject(Fault fault);
  // Writes fail with ENOSPC once `bytesLeft` more bytes went to files matching `pattern`.
  void fillDisk(const std::string& pattern, std::size_t bytesLeft = 0);
  // Every file replaced by a rename onto a name matching `pattern` keeps its old content.
  void failReplacing(const std::string& pattern) { inject({.op = Op::Rename, .pattern = pattern}); }
  void clear();
  // Calls of `op` on paths matching `pattern` so far, failed or not.
  int calls(Op op, const std::string& pattern) const;
  // The paths of every call of `op` so far, in order.
  std::vector<std::string> paths(Op op) const;

  std::optional<std::string> read(const std::filesystem::path& file, std::size_t maxBytes,
                                  std::error_code& ec) override;
  std::unique_ptr<platform::WritableFile> openForWriting(const std::filesystem::path& file, WriteMode mode,
                                                         platform::FileAccess access, std::error_code& ec) override;
  bool rename(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) override;
  bool link(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) override;
  bool remove(const std::filesystem::path& file, std::error_code& ec) override;
  bool createDirectories(const std::filesystem::path& folder, std::error_code& ec) override;
  bool exists(const std::filesystem::path& file) override;
  std::optional<std::uintmax_t> fileSize(const std::filesystem::path& file, std::error_code& ec) override;
  bool setPermissions(const std::filesystem::path& file, std::filesystem::perms perms, std::error_code& ec) override;

 private:
  class File;
  struct Active {
    Fault fault;
    int seen = 0;
    int failed = 0;
    std::size_t written = 0;
  };
  struct Call {
    Op op;
    std::string path;
  };

  // Records the call; the fault that fails it, if any (`budget` for a partial write).
  std::optional<Fault> failing(Op op, const std::filesystem::path& path, std::size_t* budget = nullptr);
  bool fail(Op op, const std::filesystem::path& path, std::error_code& ec);

  std::shared_ptr<platform::FileSystem> real_;
  std::atomic<bool> syncsReachTheDisk_{true};
  mutable std::mutex mutex_;
  std::vector<Active> faults_;
  std::vector<Call> calls_;
};

}  // namespace tavemo::test
