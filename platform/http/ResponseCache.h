#pragma once
// The shared permanent response cache: successful (HTTP 200) answers kept by URL in a small
// SQLite file in the caches folder, surviving restarts. A corrupt file is thrown away and
// started afresh; a cache that cannot be written simply stores nothing.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/http/Response.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {
class FileSystem;
}

namespace platform::http {

class ResponseCache {
 public:
  // The cache of the current app folders (AppFolders::current().caches); a new one when they change.
  static std::shared_ptr<ResponseCache> shared();
  // Forgets the shared cache (the next shared() reopens the file, as after a restart).
  static void resetShared();
  static constexpr const char* kFileName = "http-responses.sqlite";

  explicit ResponseCache(std::filesystem::path file);
  ~ResponseCache();
  ResponseCache(const ResponseCache&) = delete;
  ResponseCache& operator=(const ResponseCache&) = delete;

  // The stored answer for exactly this URL, marked fromCache.
  std::optional<Response> lookup(const std::string& url);
  // Keeps an HTTP 200 answer for good, replacing an older one; false when not stored.
  bool store(const std::string& url, const Response& response);
  void remove(const std::string& url);
  // Removes every permanently stored response.
  void removeAll();
  // Removes the responses whose URL `match` accepts; answers how many went.
  std::size_t removeIf(const std::function<bool(const std::string& url)>& match);
  std::size_t count();

  const std::filesystem::path& file() const { return file_; }

 private:
  bool open();
  void close();
  bool rebuild();
  // Handles the result of a statement: a corrupt file is replaced. Answers whether it succeeded.
  bool check(int code);
  sqlite3_stmt* prepared(sqlite3_stmt*& slot, const char* sql);

  std::filesystem::path file_;
  std::shared_ptr<FileSystem> files_;  // of the environment it was made in
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* lookup_ = nullptr;
  sqlite3_stmt* store_ = nullptr;
};

}  // namespace platform::http
