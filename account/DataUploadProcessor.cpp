#include "account/DataUploadProcessor.h"

#include "account/User.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace tavemo {

bool DataUploadProcessor::start() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Test and set share one lock, so two simultaneous calls cannot both enqueue a run.
    if (running_) return false;
    running_ = true;
  }
  // The queue belongs to this object and its destructor waits for the run.
  operationQueue_.addOperation([this] { executeUploadOperations(); });
  return true;
}

DataUploadProcessor::~DataUploadProcessor() {
  operationQueue_.cancelAllOperations();
  operationQueue_.waitUntilAllOperationsAreFinished();
}

std::shared_ptr<DataTransmitter> DataUploadProcessor::transmitter() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return transmitter_;
}

void DataUploadProcessor::executeUploadOperations() {
  signedInAtStart_ = User::isAlreadyLoggedIn();
  auto user = User::getInstance();
  user->reloadBasicUserData();
  auto transmitter = DataTransmitter::initWithUserID(user->uid());
  transmitter->setDelegate(weak_from_this());
  std::shared_ptr<DataTransmitter> previous;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    previous = std::exchange(transmitter_, transmitter);
  }
  if (previous) previous->setDelegate({});
  transmitter->startUpload();
}

void DataUploadProcessor::uploadFinished(const TransmitterMap&) { logOut(); }
void DataUploadProcessor::uploadFailed(const TransmitterMap&) { logOut(); }

void DataUploadProcessor::logOut() {
  // A login already gone was taken by the server's refusal of the upload, which has asked
  // for the welcome screen itself.
  const bool flipped = signedInAtStart_ && !User::isAlreadyLoggedIn();
  User::removeCurrentLogInID();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  if (flipped) return;
  platform::RunLoop::main().post(
      [] { platform::NotificationCenter::defaultCenter().post("flipToLoginViewController"); });
}

}  // namespace tavemo
