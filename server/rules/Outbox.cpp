#include "server/rules/Outbox.h"

#include "common/TextConventions.h"
#include "platform/foundation/AtomicFile.h"
#include "protocol/RandomSecret.h"

namespace tavemo::server {

std::optional<std::filesystem::path> Outbox::send(const std::string& to, const std::string& subject,
                                                  const std::string& body, std::chrono::system_clock::time_point now) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (!std::filesystem::is_directory(folder_, ec)) return std::nullopt;
  // Sorted by time; the random part keeps two mails of one second apart.
  std::filesystem::path file = folder_ / (localTimeText(now, "%Y%m%d-%H%M%S") + "-" + randomSecret(8) + ".eml");
  std::string message = "To: " + to + "\r\nSubject: " + subject + "\r\nDate: " + timestampText(now) +
                        "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body;
  if (!platform::writeFileAtomically(file, message, platform::FileAccess::OwnerOnly)) return std::nullopt;
  return file;
}

}  // namespace tavemo::server
