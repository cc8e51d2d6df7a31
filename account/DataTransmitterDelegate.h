#pragma once
// What a DataTransmitter tells its owner. Every callback is optional to override; each gets
// one map (a JSON object) or nothing.

#include <optional>

#include "common/Json.h"

namespace tavemo {

using TransmitterMap = std::optional<Json>;

class DataTransmitterDelegate {
 public:
  virtual ~DataTransmitterDelegate() = default;
  virtual void downloadFailed(const TransmitterMap& map) {}
  virtual void downloadFinished(const TransmitterMap& map) {}
  virtual void downloadStarted(const TransmitterMap& map) {}
  virtual void uploadFailed(const TransmitterMap& map) {}
  virtual void uploadFinished(const TransmitterMap& map) {}
  virtual void uploadStarted(const TransmitterMap& map) {}
};

}  // namespace tavemo
