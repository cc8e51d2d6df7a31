// The server's check of a signed request: any raw query of "/request/" decoded and checked
// against key, signature and time window. A verdict is either a request or a reason.

#include "fuzz/FuzzSupport.h"
#include "server/http/SignedRequest.h"

using namespace tavemo;
using server::RequestVerifier;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The time of the seeds' signatures, so a seed passes and mutations reach the parameters.
  static const RequestVerifier verifier("brightoak", "LY6EF2BNX5D744QMUO36VK3RNID1S1VV", 600, [] {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1773129600));
  });
  const std::string_view query = fuzz::text(data, size);
  RequestVerifier::Verdict verdict = verifier.verify(query);
  FUZZ_CHECK(verdict.request.has_value() != !verdict.failure.empty());
  if (verdict.request) {
    verdict.request->parameter("email");
    verdict.request->cacheable();
  }
  if (auto fields = RequestVerifier::queryFields(query)) {
    RequestVerifier::Verdict again = verifier.verifyFields(*fields);
    FUZZ_CHECK(again.request.has_value() != !again.failure.empty());
  }
  RequestVerifier::splitParameters(query);
  server::isCleanText(query);
  return 0;
}
