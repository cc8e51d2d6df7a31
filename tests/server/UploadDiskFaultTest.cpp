// The server's SQLite file failing under an upload: the upload is refused whole with a failure
// packet, the account's rows stay as they were, and the server goes on serving.

#include "common/TextConventions.h"
#include "platform/http/HttpClient.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/FaultySqliteVfs.h"

namespace tavemo::test {
namespace {

using Op = FaultySqliteVfs::Op;

class UploadDiskFaultTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();  // the server's connection opens through vfs
    uid = addAccount("me@example.com", kSecret);
  }

  Json upload(const platform::http::FormFields& fields) {
    HiRequest r(clientSettings());
    r.setMethod("tavemo.userinfo.upload");
    r.setUid(uid);
    r.setUsecret(kSecret);
    r.makeURL();
    platform::http::Request request;
    request.url = r.url();
    auto outcome = http.postFormSync(request, fields);
    if (!outcome.ok()) {
      ADD_FAILURE() << "no answer: " << outcome.error->message;
      return Json();
    }
    return parseJson(outcome.response.body).value_or(Json());
  }

  // A new name for the account, and a member with an exam, all under the device's own ids.
  platform::http::FormFields changes(const std::string& name, const std::string& member, const std::string& localId) {
    const std::string exam = "{\"rid\":\"" + localId + "\",\"tizhi\":\"B\",\"detail\":\"1:2\",\"age\":\"70\"}";
    return {{"user", "{\"name\":\"" + name + "\"}"},
            {"relations", "{\"" + localId + "\":{\"name\":\"" + member + "\",\"birthday\":\"19550101\"}}"},
            {"tizhi", "{\"" + std::to_string(std::stoi(localId) + 1) + "\":" + exam + "}"}};
  }

  // Every row the account's data lives in, as text.
  std::string snapshot() {
    std::string out;
    for (const char* table : {"accounts", "members", "exams", "shopping_items"}) {
      auto rows = server->database().query(std::string("SELECT * FROM ") + table);
      EXPECT_TRUE(rows) << server->database().lastError();
      for (const auto& row : rows.value_or(server::ServerDatabase::Rows{}))
        for (const auto& [column, value] : row) out += std::string(table) + "." + column + "=" + value + "\n";
    }
    return out;
  }

  static constexpr const char* kSecret = "SECRET-1";
  FaultySqliteVfs vfs;  // made before SetUp starts the server
  platform::http::HttpClient http;
  std::string uid;
};

TEST_F(UploadDiskFaultTest, AnUploadWhoseCommitFailsIsRefusedWholeAndTheServerKeepsServing) {
  ASSERT_EQ(stringForKey(upload(changes("小明", "妈妈", "1000")), "status"), "success");
  struct Case {
    const char* label;
    FaultySqliteVfs::Fault fault;
    const char* name;
    const char* member;
    const char* localId;
  };
  const Case cases[] = {
      {"write", {.op = Op::Write, .pattern = "*/server.db-wal"}, "小红", "爸爸", "2000"},
      {"sync", {.op = Op::Sync, .pattern = "*/server.db-wal"}, "小刚", "叔叔", "3000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string before = snapshot();
    const std::size_t members = server->database().query("SELECT rid FROM members")->size();
    vfs.inject(c.fault);
    Json refused = upload(changes(c.name, c.member, c.localId));
    vfs.clear();
    EXPECT_GT(vfs.failures(), 0);
    EXPECT_EQ(stringForKey(refused, "status"), "failure") << jsonText(refused);
    EXPECT_EQ(stringForKey(refused, "status_msg"), "服务器暂时无法保存，请稍后再试");
    EXPECT_TRUE(refused["data"].empty());
    EXPECT_EQ(snapshot(), before);
    // The same server answers the next request from what it holds.
    HiRequest download = request("tavemo.kx.mydata");
    download.setParameterForKey("uid", uid);
    download.setUid(uid);
    download.setUsecret(kSecret);
    download.makeURL();
    Json data = answer(download.url())["data"];
    EXPECT_EQ(data["relation"].size(), members) << jsonText(data);
    EXPECT_NE(stringForKey(data["user"], "name"), c.name);
    // Nor does the refused upload come back when the file is opened again.
    const std::string served = snapshot();  // the download noted the account's activity
    restartWithCheapHashing();
    EXPECT_EQ(snapshot(), served);

    // The same upload again, on a good disk, is applied whole.
    Json applied = upload(changes(c.name, c.member, c.localId));
    ASSERT_EQ(stringForKey(applied, "status"), "success") << jsonText(applied);
    const std::string rid = stringForKey(applied["data"]["relations"][c.localId], "rid");
    auto rows = server->database().query("SELECT name FROM members WHERE uid = ? AND rid = ?", {uid, rid});
    ASSERT_TRUE(rows && rows->size() == 1u);
    EXPECT_EQ(rows->front().at("name"), c.member);
    auto exams = server->database().query("SELECT rid FROM exams WHERE uid = ? AND rid = ?", {uid, rid});
    EXPECT_TRUE(exams && exams->size() == 1u);
    auto account = server->database().query("SELECT name FROM accounts WHERE uid = ?", {uid});
    ASSERT_TRUE(account && account->size() == 1u);
    EXPECT_EQ(account->front().at("name"), c.name);
  }
}

}  // namespace
}  // namespace tavemo::test
