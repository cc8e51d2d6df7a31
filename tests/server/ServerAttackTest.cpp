#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/TextConventions.h"
#include "tests/server/ChildProcess.h"

namespace tavemo::test {
namespace {

// One run of the hostile-client tool against a server binary of its own, with deadlines of
// a second: what it reports, by name.
std::map<std::string, std::string> attack(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {TAVEMO_ATTACK_BINARY, "--seconds", "2", "--interval", "0.2", "--drain", "30",
                                   "--request-seconds", "1", "--handshake-seconds", "1"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Child tool = spawn(argv);
  std::map<std::string, std::string> report;
  for (std::string line = readLine(tool.out); !line.empty(); line = readLine(tool.out)) {
    auto colon = line.find(": ");
    if (colon != std::string::npos) report[line.substr(0, colon)] = line.substr(colon + 2);
  }
  EXPECT_EQ(waitFor(tool), 0);
  return report;
}

struct Attack {
  const char* mode;
  const char* connections;
};

class ServerAttackTest : public ::testing::TestWithParam<Attack> {};

// The attacks as they were measured against the old server, each bounded to two seconds.
TEST_P(ServerAttackTest, TheServersMemoryStaysBoundedAndEveryAttackerIsClosedByItsDeadline) {
  auto report = attack({"--mode", GetParam().mode, "--connections", GetParam().connections});
  ASSERT_FALSE(report.empty()) << "the tool reported nothing";
  EXPECT_GT(intValue(report["attack connections made"]), 0);
  EXPECT_EQ(intValue(report["attack closed by server"]), intValue(report["attack connections made"]));
  EXPECT_EQ(report["attack left open"], "0");
  // Under 100 MB above the server's memory at rest.
  EXPECT_LT(intValue(report["server rss above idle kB"]), 100 * 1024) << report["server rss peak kB"];
  EXPECT_GT(intValue(report["normal requests"]), 0);
  if (std::string(GetParam().mode) == "chunked") {
    // One answer per connection: nothing after the refused body was read as a request.
    EXPECT_EQ(report["most answers on one connection"], "1");
    EXPECT_EQ(report["answers"], GetParam().connections);
    EXPECT_EQ(report["smuggled answers"], "0");
    EXPECT_EQ(report["smuggled logged"], "0");
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ServerAttackTest,
                         ::testing::Values(Attack{"header-flood", "6"}, Attack{"long-line", "1"},
                                           Attack{"slow-body", "600"}, Attack{"slow-upload", "600"},
                                           Attack{"slow-header", "2000"}, Attack{"silent-tls", "700"},
                                           Attack{"chunked", "100"}),
                         [](const auto& info) {
                           std::string name;
                           for (char c : std::string(info.param.mode)) if (c != '-') name += c;
                           return name;
                         });

}  // namespace
}  // namespace tavemo::test
