#pragma once
// The transfers behind the HTTP client: one libcurl multi handle driven by one worker
// thread, so that connections are shared and reused between requests.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/BodyLimits.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"

namespace platform::http {

struct Transfer {
  Request request;
  bool post = false;
  std::string body;         // posted bytes
  std::string contentType;  // of the posted bytes
  Response response;
  std::optional<Error> error;
  // Runs on the engine's thread when the transfer has ended; not after a cancel. When the
  // engine stops first it runs with a Cancelled error.
  std::function<void(Transfer&)> done;
};

class TransferEngine {
 public:
  TransferEngine();
  // Stops the thread; transfers still running end with a Cancelled error.
  ~TransferEngine();
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;

  // Thread-safe. Answers the transfer's id.
  std::uint64_t start(std::shared_ptr<Transfer> transfer);
  // Thread-safe: the transfer is dropped and its `done` never runs.
  void cancel(std::uint64_t id);
  // Thread-safe. HTTPS peers are verified against the certificates in this PEM file
  // instead of the system's; empty: the system's. Verification is never switched off.
  void setCaFile(std::string file);
  // Thread-safe; for transfers started from now on.
  void setBodyLimits(const BodyLimits& limits);
  // New connections opened so far (a reused connection adds none).
  long connectionsOpened() const { return connections_; }

 private:
  struct Active;
  void loop();
  void begin(std::uint64_t id, std::shared_ptr<Transfer> transfer);
  void end(Active& active, int code);
  void drop(std::uint64_t id);

  void* multi_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Transfer>>> incoming_;
  std::vector<std::uint64_t> cancels_;
  std::string caFile_;
  BodyLimits bodyLimits_;
  bool stopping_ = false;
  std::uint64_t nextId_ = 1;
  std::vector<std::unique_ptr<Active>> active_;  // engine thread only
  std::atomic<long> connections_{0};
};

}  // namespace platform::http
