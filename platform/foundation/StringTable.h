#pragma once
// The app's string table: texts by key from resources/strings/zh-Hans.json.
// A key that is missing answers the key itself, so a forgotten text shows up on screen
// instead of an empty label.

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class StringTable {
 public:
  // The table of the current environment's resources; reloaded when those folders change.
  static StringTable& shared();

  // Reads `file`; an unreadable or malformed file gives an empty table (every lookup answers its key).
  explicit StringTable(const std::filesystem::path& file);

  std::string text(const std::string& key) const;
  bool contains(const std::string& key) const;
  std::size_t size() const { return texts_.size(); }
  // False when the file could not be read or was not an object of texts.
  bool isLoaded() const { return loaded_; }
  const std::filesystem::path& file() const { return file_; }

  static std::filesystem::path defaultFile();

 private:
  std::filesystem::path file_;
  std::map<std::string, std::string> texts_;
  bool loaded_ = false;
};

// The text for `key` in the shared table, or the key itself.
std::string localizedString(const std::string& key);

// A table text used as a format: each "%@" takes the next argument (nothing once they run
// out), "%%" is a percent sign.
std::string formatText(std::string_view format, const std::vector<std::string>& arguments);

}  // namespace platform
