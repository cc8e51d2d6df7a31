#include "account/DataSyncUpProcessor.h"

namespace tavemo {

// PLACEHOLDER: no upload yet.
void DataSyncUpProcessor::start() { ++starts_; }

}  // namespace tavemo
