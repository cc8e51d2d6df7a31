#pragma once
// The file operations the app's own files go through (preferences, settings, the device id,
// analytics, caches, downloads, the store's first copy), so that tests can make any of them
// fail. Every operation reports failure through `ec` and answers false or nothing; none throws.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// Who may read a file the app creates: OwnerOnly (0600) for the user's files (the database,
// preferences, analytics, caches, downloads); Default only for what holds nothing of theirs.
enum class FileAccess { Default, OwnerOnly };

class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes all of `data` or fails.
  virtual bool write(std::string_view data, std::error_code& ec) = 0;
  // Flushes what was written to the disk.
  virtual bool sync(std::error_code& ec) = 0;
  virtual bool close(std::error_code& ec) = 0;
};

class FileSystem {
 public:
  enum class WriteMode { Truncate, Append };

  virtual ~FileSystem() = default;

  // The whole file, read to its end; fails with EFBIG when it holds more than `maxBytes`
  // (a device or a runaway file never fills the memory).
  virtual std::optional<std::string> read(const std::filesystem::path& file, std::size_t maxBytes,
                                          std::error_code& ec) = 0;
  // Creates the file when missing (with `access`; an existing file keeps its permissions).
  virtual std::unique_ptr<WritableFile> openForWriting(const std::filesystem::path& file, WriteMode mode,
                                                       FileAccess access, std::error_code& ec) = 0;
  // Replaces `to` in one step.
  virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::error_code& ec) = 0;
  // A second name for `from`; fails with EEXIST when `to` exists (a name claimed once).
  virtual bool link(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::error_code& ec) = 0;
  // True when the file is gone (also when it was never there).
  virtual bool remove(const std::filesystem::path& file, std::error_code& ec) = 0;
  virtual bool createDirectories(const std::filesystem::path& folder, std::error_code& ec) = 0;
  virtual bool exists(const std::filesystem::path& file) = 0;
  virtual std::optional<std::uintmax_t> fileSize(const std::filesystem::path& file, std::error_code& ec) = 0;
  virtual bool setPermissions(const std::filesystem::path& file, std::filesystem::perms perms,
                              std::error_code& ec) = 0;

  // The operating system's file system.
  static std::shared_ptr<FileSystem> real();
  // The current environment's file system.
  static FileSystem& current();
};

// Size bounds for the small files the app reads whole.
inline constexpr std::size_t kSmallFileLimit = 1 << 20;       // settings, preferences, device id
inline constexpr std::size_t kResourceFileLimit = 64 << 20;  // string table, bundled documents

// Writes `text` to a temp file of its own beside `file` (a unique name, so concurrent
// writers never share one), syncs it (unless it can be made again: `sync` false) and renames
// it into place. False (with `ec`), the old file untouched and no temp file left, when any
// step fails.
bool writeFileAtomically(FileSystem& files, const std::filesystem::path& file, std::string_view text,
                         FileAccess access, std::error_code& ec, bool sync = true);

// A unique temp name beside `file` for a writer that renames its result into place.
std::filesystem::path uniqueTempPath(const std::filesystem::path& file);

// Copies `from` to `to` through a temp file linked into place: `to` is either absent or
// complete, and a file already there (another process's copy) is never replaced.
bool copyFileIntoPlace(FileSystem& files, const std::filesystem::path& from, const std::filesystem::path& to,
                        FileAccess access, std::size_t maxBytes, std::error_code& ec);

// Creates `file` empty and private (0600) when it is missing, so that a library that then
// opens it by name (SQLite) writes into a private file; an existing file is left as it is.
bool createPrivateFile(FileSystem& files, const std::filesystem::path& file, std::error_code& ec);

// createPrivateFile, and an existing file narrowed to 0600 (one an earlier version left
// readable by others).
bool makeFilePrivate(FileSystem& files, const std::filesystem::path& file, std::error_code& ec);

}  // namespace platform
