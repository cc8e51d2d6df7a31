/*
 * Carries out file work with POSIX calls and std::filesystem, and builds on that interface the
 * helpers that write, copy and protect whole files. Failures come back as a false or empty result
 * with the reason in an error_code. The helpers work through the FileSystem they are given, so
 * they also run on another implementation. Whole-file writes and copies go to a temp file beside
 * the target, which is closed before it is renamed or linked to the final name, so a reader finds
 * no half-written file there.
 */
#include "platform/foundation/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>

#include "platform/foundation/Environment.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Call it straight after the failed call, as a later call may overwrite errno.
std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

class PosixFile : public WritableFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool write(std::string_view data, std::error_code& ec) override {
    while (!data.empty()) {
      // One call may take only part of the data: if 4 of 10 bytes are taken, the loop goes on with
      // the other 6. An interrupting signal just leads to another try.
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        ec = lastError();
        return false;
      }
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  bool sync(std::error_code& ec) override {
    if (::fsync(fd_) == 0) return true;
    ec = lastError();
    return false;
  }

  bool close(std::error_code& ec) override {
    // Forgotten before closing, so neither the destructor nor a second close can touch a number
    // the system may have given to another file. A second call answers true.
    int fd = fd_;
    fd_ = -1;
    if (fd < 0 || ::close(fd) == 0) return true;
    ec = lastError();
    return false;
  }

 private:
  int fd_;
};

class RealFileSystem : public FileSystem {
 public:
  std::optional<std::string> read(const fs::path& file, std::size_t maxBytes, std::error_code& ec) override {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      ec = lastError();
      return std::nullopt;
    }
    struct stat st {};
    // A regular file states its size, so one that is too large is refused before anything is read.
    // Pipes do not, and a file can grow, so the loop checks again; exactly maxBytes still passes.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
      ::close(fd);
      ec = std::make_error_code(std::errc::file_too_large);
      return std::nullopt;
    }
    std::string text;
    char buffer[16384];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Taken before close, which may change errno.
        ec = lastError();
        ::close(fd);
        return std::nullopt;
      }
      if (n == 0) break;
      if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
        ::close(fd);
        ec = std::make_error_code(std::errc::file_too_large);
        return std::nullopt;
      }
      text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
  }

  std::unique_ptr<WritableFile> openForWriting(const fs::path& file, WriteMode mode, FileAccess access,
                                               std::error_code& ec) override {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == WriteMode::Append ? O_APPEND : O_TRUNC);
    // The mode counts only when the call creates the file; an existing one keeps its own, which
    // makeFilePrivate can change.
    mode_t perms = access == FileAccess::OwnerOnly ? 0600 : 0666;  // 0666 less the umask
    int fd = ::open(file.c_str(), flags, perms);
    if (fd < 0) {
      ec = lastError();
      return nullptr;
    }
    return std::make_unique<PosixFile>(fd);
  }

  bool rename(const fs::path& from, const fs::path& to, std::error_code& ec) override {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    ec = lastError();
    return false;
  }

  bool link(const fs::path& from, const fs::path& to, std::error_code& ec) override {
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    ec = lastError();
    return false;
  }

  bool remove(const fs::path& file, std::error_code& ec) override {
    // A file that is already gone counts as removed.
    if (::unlink(file.c_str()) == 0 || errno == ENOENT) return true;
    ec = lastError();
    return false;
  }

  bool createDirectories(const fs::path& folder, std::error_code& ec) override {
    fs::create_directories(folder, ec);
    // create_directories answers false for a folder that already exists, so its result cannot tell
    // success from failure.
    return !ec && fs::is_directory(folder, ec);
  }

  bool exists(const fs::path& file) override {
    std::error_code ec;
    return fs::exists(file, ec);
  }

  std::optional<std::uintmax_t> fileSize(const fs::path& file, std::error_code& ec) override {
    auto size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    return size;
  }

  bool setPermissions(const fs::path& file, fs::perms perms, std::error_code& ec) override {
    fs::permissions(file, perms, ec);
    return !ec;
  }
};

}  // namespace

std::shared_ptr<FileSystem> FileSystem::real() {
  static std::shared_ptr<FileSystem> real = std::make_shared<RealFileSystem>();
  return real;
}

FileSystem& FileSystem::current() {
  // Held by the environment, which outlives the calls made in it.
  return *Environment::current().fileSystem();
}

fs::path uniqueTempPath(const fs::path& file) {
  // The process id separates processes and the counter separates calls within one. The suffix
  // keeps the temp file in the target's folder, because rename and link do not work across file
  // systems.
  static std::atomic<unsigned long> counter{0};
  auto thread = std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000;
  return file.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(thread) + "-" +
         std::to_string(counter++);
}

namespace {
// Writes and syncs a new file; removes it again when any step fails.
bool writeNewFile(FileSystem& files, const fs::path& file, std::string_view text, FileAccess access,
                  std::error_code& ec, bool sync = true) {
  auto out = files.openForWriting(file, FileSystem::WriteMode::Truncate, access, ec);
  if (!out) return false;
  bool ok = out->write(text, ec) && (!sync || out->sync(ec));
  std::error_code closeError;
  // close stands first so that it runs even after a failed write; its error is reported only when
  // there is no earlier one.
  ok = out->close(closeError) && ok;
  if (!ok && !ec) ec = closeError;
  if (!ok) {
    std::error_code ignored;
    files.remove(file, ignored);
  }
  return ok;
}
}  // namespace

// Without sync, readers still see the old or the new file, but a power loss may leave the new one
// without its content.
bool writeFileAtomically(FileSystem& files, const fs::path& file, std::string_view text, FileAccess access,
                         std::error_code& ec, bool sync) {
  ec.clear();
  if (file.has_parent_path() && !files.createDirectories(file.parent_path(), ec)) return false;
  fs::path temp = uniqueTempPath(file);
  if (!writeNewFile(files, temp, text, access, ec, sync)) return false;
  if (files.rename(temp, file, ec)) return true;
  std::error_code ignored;
  files.remove(temp, ignored);
  return false;
}

bool copyFileIntoPlace(FileSystem& files, const fs::path& from, const fs::path& to, FileAccess access,
                       std::size_t maxBytes, std::error_code& ec) {
  ec.clear();
  auto text = files.read(from, maxBytes, ec);
  if (!text) return false;
  // A read that ended early would put a cut copy in place.
  if (auto size = files.fileSize(from, ec); !size || *size != text->size()) {
    if (!ec) ec = std::make_error_code(std::errc::io_error);
    return false;
  }
  if (to.has_parent_path() && !files.createDirectories(to.parent_path(), ec)) return false;
  fs::path temp = uniqueTempPath(to);
  if (!writeNewFile(files, temp, *text, access, ec)) return false;
  // Unlike rename, link fails when the target exists, so here the first complete copy stays.
  bool ok = files.link(temp, to, ec);
  if (!ok && ec == std::errc::file_exists) {
    ok = true;  // someone else's complete copy got there first
    ec.clear();
  } else if (!ok && (ec == std::errc::operation_not_permitted || ec == std::errc::operation_not_supported)) {
    // Where hard links are not supported, a plain rename is the next best thing.
    ec.clear();
    ok = files.rename(temp, to, ec);
  }
  // After a link the temp path is a second name for the same file, so removing it leaves the
  // target; after a rename it is already gone.
  std::error_code ignored;
  files.remove(temp, ignored);
  return ok;
}

bool createPrivateFile(FileSystem& files, const fs::path& file, std::error_code& ec) {
  ec.clear();
  if (files.exists(file)) return true;
  // Appending never cuts a file another process made meanwhile.
  auto out = files.openForWriting(file, FileSystem::WriteMode::Append, FileAccess::OwnerOnly, ec);
  return out && out->close(ec);
}

bool makeFilePrivate(FileSystem& files, const fs::path& file, std::error_code& ec) {
  if (!files.exists(file)) return createPrivateFile(files, file, ec);
  ec.clear();
  // Replaces the whole mode with 0600, so group and others lose whatever access they had.
  return files.setPermissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
}

}  // namespace platform
