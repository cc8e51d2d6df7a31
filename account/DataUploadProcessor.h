#pragma once
// The logout: one last upload of the marked rows, then the stored login is removed and the
// app returns to the welcome screen, whether or not the upload got through.
//
// Create with std::make_shared: the processor is its transmitter's (non-owning) delegate.

#include <memory>
#include <mutex>

#include "account/DataTransmitter.h"
#include "platform/foundation/OperationQueue.h"

namespace tavemo {

class DataUploadProcessor : public DataTransmitterDelegate, public std::enable_shared_from_this<DataUploadProcessor> {
 public:
  DataUploadProcessor() = default;
  ~DataUploadProcessor();
  DataUploadProcessor(const DataUploadProcessor&) = delete;
  DataUploadProcessor& operator=(const DataUploadProcessor&) = delete;

  // Enqueues one run and returns at once; while a run is under way it does nothing and
  // returns false, so a repeated tap cannot log out twice.
  bool start();
  std::shared_ptr<DataTransmitter> transmitter() const;
  platform::OperationQueue& operationQueue() { return operationQueue_; }

  void uploadFinished(const TransmitterMap& map) override;
  void uploadFailed(const TransmitterMap& map) override;

 private:
  void executeUploadOperations();
  void logOut();

  mutable std::mutex mutex_;
  std::shared_ptr<DataTransmitter> transmitter_;
  bool running_ = false;
  bool signedInAtStart_ = false;  // of the run under way; only its thread reads and writes it
  // Last, so it is destroyed first: the destructor waits for a run in progress while the
  // rest of the processor is still whole.
  platform::OperationQueue operationQueue_{1};
};

}  // namespace tavemo
