#pragma once
// The background sync: each run uploads the account's marked rows and, once the upload
// attempt is over, downloads the account again (merged on the main run loop). Runs never
// overlap: a start while one runs waits for it.
//
// Create with std::make_shared: the processor is its transmitter's (non-owning) delegate.

#include <atomic>
#include <memory>
#include <mutex>

#include "account/DataTransmitter.h"
#include "platform/foundation/OperationQueue.h"

namespace tavemo {

class DataSyncUpProcessor : public DataTransmitterDelegate, public std::enable_shared_from_this<DataSyncUpProcessor> {
 public:
  DataSyncUpProcessor() = default;
  ~DataSyncUpProcessor();
  DataSyncUpProcessor(const DataSyncUpProcessor&) = delete;
  DataSyncUpProcessor& operator=(const DataSyncUpProcessor&) = delete;

  // Enqueues one run and returns at once.
  void start();
  int startCount() const { return starts_; }
  // The transmitter of the last run (its download may still be under way).
  std::shared_ptr<DataTransmitter> transmitter() const;
  platform::OperationQueue& operationQueue() { return operationQueue_; }

  void uploadFinished(const TransmitterMap& map) override;

 private:
  void executeUploadOperations();

  mutable std::mutex mutex_;
  std::shared_ptr<DataTransmitter> transmitter_;
  // Last, so it is destroyed first: the destructor waits for a run in progress while the
  // rest of the processor is still whole.
  platform::OperationQueue operationQueue_{1};
  std::atomic<int> starts_{0};
};

}  // namespace tavemo
