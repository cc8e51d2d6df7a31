/*
 * Keeps the pasteboard text in one object per environment, with each access under its mutex.
 * Readers get a copy, so a later change does not affect them.
 */
#include "platform/device/Pasteboard.h"

#include "platform/foundation/Environment.h"

namespace platform::device {

Pasteboard& Pasteboard::general() {
  // The constructor is private, which rules out make_shared.
  return *Environment::current().object<Pasteboard>([] { return std::shared_ptr<Pasteboard>(new Pasteboard()); });
}

std::optional<std::string> Pasteboard::string() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

void Pasteboard::setString(std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_ = std::move(text);
}

void Pasteboard::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  text_.reset();
}

}  // namespace platform::device
