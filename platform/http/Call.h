#pragma once
// The callbacks of an asynchronous request and the handle that can cancel it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/http/Request.h"
#include "platform/http/Response.h"

namespace platform::http {

class TransferEngine;

// Run on the main run loop. With an owner, nothing is delivered once the owner has gone,
// and the owner is kept alive while a callback runs, so callbacks may use a raw `this`.
struct Callbacks {
  std::weak_ptr<void> owner;
  std::function<void(const Request&, const Response&)> finished;  // any HTTP status
  std::function<void(const Request&, const Error&)> failed;       // no answer at all
};

// Handle of one asynchronous request. Dropping the handle does not stop the request.
class Call {
 public:
  explicit Call(Request request) : request_(std::move(request)) {}
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  const Request& request() const { return request_; }
  // Stops the request. Once cancel() has returned no callback of this call starts, whatever
  // the thread; on the main thread that means none at all. Too late once delivered.
  void cancel();
  bool isCancelled() const { return cancelled_; }
  // Its callbacks were delivered (or skipped because the owner had gone).
  bool isFinished() const { return finished_; }

 private:
  friend class HttpClient;
  friend class RequestQueue;
  // False when the call was cancelled before it could start.
  bool attach(const std::shared_ptr<TransferEngine>& engine, std::uint64_t transferId);
  void setCancelHook(std::function<void()> hook);
  // Claims the delivery; false when the call was cancelled first.
  bool beginDelivery();

  Request request_;
  std::mutex mutex_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  std::weak_ptr<TransferEngine> engine_;
  std::uint64_t transferId_ = 0;
  std::function<void()> cancelHook_;
};

// Cancels its call when destroyed or given another one: a view's running fetch.
class ScopedCall {
 public:
  ScopedCall() = default;
  explicit ScopedCall(std::shared_ptr<Call> call) : call_(std::move(call)) {}
  ~ScopedCall() { reset(); }
  ScopedCall(const ScopedCall&) = delete;
  ScopedCall& operator=(const ScopedCall&) = delete;
  ScopedCall& operator=(std::shared_ptr<Call> call) {
    reset();
    call_ = std::move(call);
    return *this;
  }
  void reset() {
    if (call_) call_->cancel();
    call_.reset();
  }
  Call* get() const { return call_.get(); }
  explicit operator bool() const { return call_ != nullptr; }

 private:
  std::shared_ptr<Call> call_;
};

}  // namespace platform::http
