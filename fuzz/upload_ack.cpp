// The upload acknowledgement: the marked rows are collected as an upload does, then the
// answer is applied. It may clear marks and give rows the server's ids; it never changes
// what the user's own row holds, nor its access secret, and the user's mark goes only on an
// explicit "0" for it.

#include "account/DataUploadAllOperation.h"
#include "fuzz/AccountState.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/AppFolders.h"

using namespace tavemo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto db = fuzz::resetAccount();
  const std::string before = fuzz::userRowText(*db, false);
  {
    DataUploadAllOperation upload(fuzz::kAccountUid, fuzz::kAccountSecret,
                                  (platform::AppFolders::current().documents / "tavemo.db").string());
    FUZZ_CHECK(!upload.collectFields().empty());
    upload.requestFinished(std::string(fuzz::text(data, size)));
  }
  FUZZ_CHECK(fuzz::userRowText(*db, false) == before);
  const auto answer = parseJson(fuzz::text(data, size));
  const Json* acknowledged = answer ? objectForKeyNotNull(*answer, "data") : nullptr;
  const Json* user = acknowledged ? objectForKeyNotNull(*acknowledged, "user") : nullptr;
  const bool cleared = db->selectFrom("user", ValueMap{{"uid", fuzz::kAccountUid}}).front()["has_local_change"] != "1";
  if (cleared) FUZZ_CHECK(user && user->is_object() && stringForKey(*user, "has_local_change") == "0");
  // What the answer posted (alerts, notices) runs too, and does not pile up.
  platform::RunLoop::main().runUntilIdle();
  return 0;
}
