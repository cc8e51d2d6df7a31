// The account download ("tavemo.kx.mydata"), merged into a signed-in account's database as
// the sync does at every launch. A merge may change rows, but never leaves the account
// without its access secret.

#include "account/DataTransmitter.h"
#include "fuzz/AccountState.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/RunLoop.h"

using namespace tavemo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto db = fuzz::resetAccount();
  auto transmitter = DataTransmitter::initWithUserID(fuzz::kAccountUid, db);
  transmitter->mergeAnswer(DataTransmitter::kMyData, std::string(fuzz::text(data, size)));
  Rows user = db->selectFrom("user", ValueMap{{"uid", fuzz::kAccountUid}});
  FUZZ_CHECK(user.size() == 1);
  FUZZ_CHECK(!user.front()["password"].empty());
  // What the answer posted (alerts, notices) runs too, and does not pile up.
  platform::RunLoop::main().runUntilIdle();
  return 0;
}
