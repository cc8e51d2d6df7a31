// tavemo-cli merge and upload-fields on a copy of the shipped database.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/Json.h"
#include "common/TextConventions.h"
#include "platform/foundation/AppFolders.h"
#include "store/dao.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own updated copy of the database and runs the tool on it as a separate
// process, so what it reads back has gone through the file.
class CliSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(platform::AppFolders::defaultResources() / "tavemo.db", db());
    tavemo::dao(db().string()).DBVersionUpdateTo("2");
  }
  fs::path db() const { return env.root() / "copy.db"; }
  // The command goes through the shell, so paths and arguments must hold no spaces or quotes.
  // Standard error is dropped, out is replaced by what this run printed, and -1 means the tool did
  // not exit by itself, for instance after a signal.
  int run(const std::string& arguments, std::string& out) {
    auto file = env.root() / "out.txt";
    std::string command = std::string(TAVEMO_CLI) + " " + arguments + " >" + file.string() + " 2>/dev/null";
    int status = std::system(command.c_str());
    out = tavemo::test::readFile(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string answerFile(const std::string& body) {
    auto file = env.root() / ("answer" + std::to_string(answers++) + ".json");
    tavemo::test::writeFile(file, body);
    return file.string();
  }
  tavemo::test::TestEnvironment env;
  int answers = 0;
};

TEST_F(CliSyncTest, MergePrintsTheDelegatesCallbackAndMap) {
  std::string out;
  std::string login = answerFile(R"({"status":"succ","data":{"user":{"uid":"7","usecret":"S","name":"我"},)"
                                 R"("relation":[{"uid":"7","rid":"55","name":"妈妈"}]}})");
  ASSERT_EQ(run("merge --db " + db().string() + " --method tavemo.kx.login " + login, out), 0);
  auto printed = tavemo::parseJson(out);
  ASSERT_TRUE(printed) << out;
  EXPECT_EQ((*printed)["callback"], "downloadFinished");
  EXPECT_EQ((*printed)["map"]["warnings"], tavemo::Json::array());
  EXPECT_EQ(tavemo::dao(db().string()).selectFrom("relations", {{"rid", "55"}}).size(), 1u);

  // A failed merge still exits with 0: the callback in the output tells of it, while status 2
  // below answers a method that merge does not take.
  ASSERT_EQ(run("merge --db " + db().string() + " --method tavemo.kx.register " + login, out), 0);
  EXPECT_EQ(out, R"({"callback":"downloadFailed","map":{"errors":["register user table had errors"]}})" "\n");

  EXPECT_EQ(run("merge --db " + db().string() + " --method tavemo.user.iforget " + login, out), 2);
}

TEST_F(CliSyncTest, UploadFieldsPrintsOneLinePerMarkedKind) {
  std::string out;
  ASSERT_EQ(run("upload-fields --db " + db().string() + " --uid 7", out), 0);
  EXPECT_EQ(out, "");
  tavemo::dao(db().string()).execute(
      "INSERT INTO user (uid, name, has_local_change) VALUES ('7', '我\t\"', '1');"
      "INSERT INTO todo (id, uid, name, has_local_change) VALUES (3, '7', '葱', '1');");
  ASSERT_EQ(run("upload-fields --db " + db().string() + " --uid 7", out), 0);
  auto lines = tavemo::split(out, "\n");
  // Two lines, each ended by a newline, split into three parts, the last one empty.
  ASSERT_EQ(lines.size(), 3u) << out;
  EXPECT_EQ(lines[0].substr(0, 5), "user\t");
  // The name's tab must come out escaped, since a raw tab parts the kind from its fields.
  EXPECT_NE(lines[0].find(R"("name":"我\t\"")"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].substr(0, 12), "todolist\t{\"3");
  EXPECT_EQ(lines[2], "");
}

}  // namespace
