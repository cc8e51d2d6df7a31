/*
 * Keeps the ordered list of record kinds for the current environment, starting with members and
 * exams, under a mutex shared by add and all.
 */
#include "account/UploadKinds.h"

#include <algorithm>

#include "account/DataUploadAllOperation.h"
#include "account/ExamRow.h"
#include "account/Relations.h"
#include "platform/foundation/Environment.h"

namespace tavemo {

// The exam entry leaves `removed` empty, so SyncRefusals::record never deletes a refused exam.
UploadKinds::UploadKinds()
    : kinds_{{"relations", "relations", &Relations::detectUserLocalChange, &DataUploadAllOperation::acknowledgeRelations,
               "rid", "status = '0'"},
             {"tizhi", "exam", &ExamRow::detectUserLocalChange, &DataUploadAllOperation::acknowledgeTizhi}} {}

UploadKinds& UploadKinds::current() { return *platform::Environment::current().object<UploadKinds>(); }

void UploadKinds::add(UploadKind kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto known = std::find_if(kinds_.begin(), kinds_.end(), [&](const UploadKind& k) { return k.field == kind.field; });
  // Replacing in place keeps the kind's position in the order.
  if (known != kinds_.end()) *known = std::move(kind);
  else kinds_.push_back(std::move(kind));
}

std::vector<UploadKind> UploadKinds::all() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so callers can run the kinds' functions without holding the lock.
  return kinds_;
}

}  // namespace tavemo
