#pragma once
// Mail the server would send, written instead as one file per message into DIR/outbox
// (owner-only, since a reset link in it is as good as the password). No mail leaves the machine.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace tavemo::server {

class Outbox {
 public:
  explicit Outbox(std::filesystem::path dataDir) : folder_(std::move(dataDir) / "outbox") {}

  // The file written, or nothing when the folder or the file cannot be written.
  std::optional<std::filesystem::path> send(const std::string& to, const std::string& subject,
                                            const std::string& body, std::chrono::system_clock::time_point now);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace tavemo::server
