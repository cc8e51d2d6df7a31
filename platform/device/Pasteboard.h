#pragma once
// The system pasteboard: one text shared by the whole process.

#include <mutex>
#include <optional>
#include <string>

namespace platform::device {

class Pasteboard {
 public:
  static Pasteboard& general();

  std::optional<std::string> string() const;
  void setString(std::string text);
  void clear();

 private:
  Pasteboard() = default;
  mutable std::mutex mutex_;
  std::optional<std::string> text_;
};

}  // namespace platform::device
