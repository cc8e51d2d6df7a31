#pragma once
// The static image host: files under the content folder, reachable only through the
// picture paths, and never outside that folder (no "..", no encoded "..", no absolute
// part, no symbolic link that leads out).

#include <filesystem>
#include <string>
#include <string_view>

namespace tavemo::server {

class StaticFiles {
 public:
  // URL path prefixes served, each from the content folder's sub-folder of the same path.
  static const char* const kPrefixes[];

  explicit StaticFiles(std::filesystem::path contentRoot);

  struct Lookup {
    int status = 404;  // 200 found, 400 undecodable, 403 refused, 404 missing
    std::filesystem::path file;
  };
  // `rawPath` as it arrived, still percent-escaped, without the query.
  Lookup resolve(std::string_view rawPath) const;

  static bool servesPath(std::string_view rawPath);
  // By the file's first bytes, then by its extension.
  static std::string contentType(const std::filesystem::path& file, std::string_view head);

 private:
  Lookup inside(const std::filesystem::path& relative) const;

  std::filesystem::path root_;
};

}  // namespace tavemo::server
