/*
 * Settles the race between cancelling and delivering a call: both claim it under one mutex, and
 * whichever comes first shuts the other out.
 */
#include "platform/http/Call.h"

#include "platform/http/TransferEngine.h"

namespace platform::http {

void Call::cancel() {
  std::shared_ptr<TransferEngine> engine;
  std::uint64_t id = 0;
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_ || finished_) return;
    cancelled_ = true;
    engine = engine_.lock();
    id = transferId_;
    hook = std::move(cancelHook_);
    cancelHook_ = nullptr;
  }
  // Done outside the lock, so the engine or the hook can call back into this object without
  // deadlock; an id of 0 means no transfer was attached yet.
  if (engine && id) engine->cancel(id);
  if (hook) hook();
}

bool Call::attach(const std::shared_ptr<TransferEngine>& engine, std::uint64_t transferId) {
  std::lock_guard<std::mutex> lock(mutex_);
  engine_ = engine;
  transferId_ = transferId;
  // False tells the caller to cancel the transfer itself, since cancel() ran before the id was
  // known.
  return !cancelled_;
}

void Call::setCancelHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelHook_ = std::move(hook);
}

bool Call::beginDelivery() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cancelled_ || finished_) return false;
  finished_ = true;
  cancelHook_ = nullptr;
  return true;
}

}  // namespace platform::http
