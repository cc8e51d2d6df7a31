#pragma once
// PLACEHOLDER until the upload of local changes is built: the real processor uploads the
// marked rows on its own queue and then downloads the account. This one only counts how
// often it was started, so the application object's use of it can be seen.

#include <atomic>

namespace tavemo {

class DataSyncUpProcessor {
 public:
  DataSyncUpProcessor() = default;
  DataSyncUpProcessor(const DataSyncUpProcessor&) = delete;
  DataSyncUpProcessor& operator=(const DataSyncUpProcessor&) = delete;

  void start();
  int startCount() const { return starts_; }

 private:
  std::atomic<int> starts_{0};
};

}  // namespace tavemo
