/*
 * Maps a picture URL to a file below the content folder and guesses its media type from the bytes.
 * The raw path is percent-decoded once, matched against the served prefixes, checked part by part,
 * and then resolved on disk by a second lookup that follows symbolic links before comparing with
 * the root. Text checks and the disk check complement each other: the first refuses odd names, the
 * second catches links that lead elsewhere.
 */
#include "server/http/StaticFiles.h"

#include <regex>

#include "common/TextConventions.h"
#include "protocol/UrlEscaping.h"

namespace tavemo::server {

namespace fs = std::filesystem;

// The null at the end stops the loop in prefixOf, so new prefixes go before it. Each one ends in a
// slash, so "/mobile/60/" does not match "/mobile/600/a.jpg".
const char* const StaticFiles::kPrefixes[] = {
    "/m/kx/solarterm/", "/mobile/60/", "/mobile/120/", "/mobile/320/", "/mobile/640/", "/m/kx/scenes/", nullptr,
};

namespace {

constexpr const char* kSolarTermPrefix = "/m/kx/solarterm/";

const char* prefixOf(std::string_view path) {
  for (const char* const* p = StaticFiles::kPrefixes; *p; ++p)
    if (path.starts_with(*p)) return *p;
  return nullptr;
}

bool isPlainComponent(const std::string& part) {
  if (part.empty() || part == "." || part == "..") return false;
  for (char c : part)
    if (c == '\0' || c == '\\') return false;
  return true;
}

// True when `path` is `root` or lies below it, component by component.
bool isWithin(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  // Comparing whole components keeps a sibling such as "/srv/content2" from passing as part of
  // "/srv/content", which a plain text prefix test would accept.
  for (auto r = root.begin(); r != root.end(); ++r, ++p)
    if (p == path.end() || *p != *r) return false;
  return true;
}

}  // namespace

StaticFiles::StaticFiles(fs::path contentRoot) : root_(std::move(contentRoot)) {
  std::error_code ec;
  // If the folder does not exist yet, the path stays as given and inside() tries again for each
  // lookup.
  fs::path canonical = fs::canonical(root_, ec);
  if (!ec) root_ = canonical;
}

bool StaticFiles::servesPath(std::string_view rawPath) { return prefixOf(rawPath) != nullptr; }

StaticFiles::Lookup StaticFiles::resolve(std::string_view rawPath) const {
  auto decoded = percentUnescape(rawPath);
  if (!decoded) return {400, {}};
  const char* prefix = prefixOf(*decoded);
  if (!prefix) return {404, {}};
  // Skipping the leading slash keeps the path relative; appending an absolute path to the root
  // would replace the root.
  fs::path relative = std::string(prefix + 1);
  for (const std::string& part : split(std::string_view(*decoded).substr(std::string_view(prefix).size()), "/")) {
    if (!isPlainComponent(part)) return {403, {}};
    relative /= part;
  }
  Lookup found = inside(relative);
  // Solar-term pictures are asked for by year ("20147@2x.jpg"); ours do not change by year.
  static const std::regex yearly(R"((\d{4})(\d{1,2}(@2x)?\.jpg))");
  std::smatch match;
  std::string name = relative.filename().string();
  if (found.status == 404 && prefix == std::string_view(kSolarTermPrefix) &&
      std::regex_match(name, match, yearly))
    found = inside(relative.parent_path() / match[2].str());
  return found;
}

StaticFiles::Lookup StaticFiles::inside(const fs::path& relative) const {
  std::error_code ec;
  fs::path root = fs::canonical(root_, ec);
  if (ec) return {404, {}};
  fs::path file = fs::canonical(root / relative, ec);
  if (ec) return {404, {}};
  if (!isWithin(file, root)) return {403, {}};
  if (!fs::is_regular_file(file, ec)) return {404, {}};
  return {200, file};
}

std::string StaticFiles::contentType(const fs::path& file, std::string_view head) {
  if (head.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (head.starts_with("\xff\xd8\xff")) return "image/jpeg";
  if (head.starts_with("GIF8")) return "image/gif";
  std::string ext = file.extension().string();
  if (ext == ".json") return "application/json; charset=utf-8";
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace tavemo::server
