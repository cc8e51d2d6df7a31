#include "account/DataSyncUpProcessor.h"

#include "account/User.h"

namespace tavemo {

void DataSyncUpProcessor::start() {
  ++starts_;
  // The queue belongs to this object and its destructor waits for the run.
  operationQueue_.addOperation([this] { executeUploadOperations(); });
}

DataSyncUpProcessor::~DataSyncUpProcessor() {
  operationQueue_.cancelAllOperations();
  operationQueue_.waitUntilAllOperationsAreFinished();
}

std::shared_ptr<DataTransmitter> DataSyncUpProcessor::transmitter() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return transmitter_;
}

void DataSyncUpProcessor::executeUploadOperations() {
  auto transmitter = DataTransmitter::initWithUserID(User::currentLogInID());
  transmitter->setDelegate(weak_from_this());
  std::shared_ptr<DataTransmitter> previous;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    previous = std::exchange(transmitter_, transmitter);
  }
  // If the earlier run's download is still under way, it no longer reports here. This happens
  // outside the lock because setDelegate takes the transmitter's own mutex.
  if (previous) previous->setDelegate({});
  transmitter->startUpload();
}

void DataSyncUpProcessor::uploadFinished(const TransmitterMap&) {
  auto current = transmitter();
  // An upload the server refused as the account has signed this device out: nothing to download.
  if (current && User::currentLogInID() == stringForKey(current->userData(), "userid")) current->startDownload();
}

}  // namespace tavemo
