// The app's database failing under the sync against the real local server: a merge step or
// an acknowledgement whose commit does not reach the disk changes nothing, keeps every mark,
// and the next good run converges.

#include "account/Relations.h"
#include "platform/foundation/Analytics.h"
#include "tests/account/SyncFixture.h"
#include "tests/support/FaultySqliteVfs.h"

namespace tavemo::test {
namespace {

using Op = FaultySqliteVfs::Op;

constexpr const char* kAppWal = "*/Documents/tavemo.db-wal";

class StoreDiskFaultTest : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    use("tablet");
    uid = signIn("mei@example.com", "secret-123", true);
    ASSERT_FALSE(uid.empty());
    addMember("妈妈");
    sync();
    use("phone");
    ASSERT_EQ(signIn("mei@example.com", "secret-123", false), uid);
    ASSERT_EQ(local("SELECT * FROM relations").size(), 1u);
  }

  void addMember(const std::string& name) {
    Relations member;
    member.setUid(uid);
    member.setRid(Relations::getNextRidCounter());
    member.setName(name);
    member.setBirthday("19550101");
    member.setTizhi("B");
    ASSERT_GT(member.addToDB(), 0);
    ASSERT_GT(dao::getInstance()->insertInto("exam", {{"id", Relations::getNextRidCounter()}, {"uid", uid},
                                                      {"rid", member.rid()}, {"tizhi", "B"}, {"detail", "1:2"},
                                                      {"has_local_change", "1"}}),
              0);
  }

  // Edits on the phone not uploaded yet: its own name and the member's mobile.
  void editOnThePhone() {
    dao& db = *dao::getInstance();
    db.update("user", {{"name", "梅"}, {"has_local_change", "1"}}, {{"uid", uid}});
    db.update("relations", {{"mobile", "13900000000"}, {"has_local_change", "1"}}, {{"name", "妈妈"}});
  }

  // Every row of the account's tables, as text.
  std::string snapshot() {
    std::string out;
    for (const char* table : {"user", "relations", "exam", "todo", "disease_list"}) {
      for (const auto& row : local(std::string("SELECT * FROM ") + table + " ORDER BY rowid")) {
        out += table;
        for (const auto& [column, value] : row) out += " " + column + "=" + value;
        out += "\n";
      }
    }
    return out;
  }

  // A minute on, so that even the user's own step has a row to change (its last activity).
  std::shared_ptr<Recorder> download() {
    env.clock().advanceBy(60);
    return exchange({{"userid", uid}}, [](DataTransmitter& t) { t.startDownload(); });
  }

  Json warnings(const Recorder& r) { return r.map ? (*r.map)["warnings"] : Json(); }

  FaultySqliteVfs vfs;
  std::string uid;
};

TEST_F(StoreDiskFaultTest, AMergeStepWhoseCommitFailsIsUndoneAndTheNextDownloadCompletes) {
  struct Case {
    const char* label;
    const char* member;  // added on the tablet meanwhile
    FaultySqliteVfs::Fault fault;
    // The merge steps whose rows stay as they were; the others are applied.
    std::vector<std::string> undone;
  };
  const std::vector<std::string> allSteps = {"downloadUsedTable had warning", "downloadRelations had warning",
                                             "downloadTizhiTable had warning", "downloadDiseaseTable had warning"};
  const Case cases[] = {
      {"every write", "爸爸", {.op = Op::Write, .pattern = kAppWal}, allSteps},
      // The journal starts afresh (the phone's last connection closed it): its header's sync,
      // then one per committed step: the user's, the members', the exams', the catalogue's.
      {"the members' sync", "叔叔", {.op = Op::Sync, .pattern = kAppWal, .skip = 2, .times = 1},
       {"downloadRelations had warning"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    editOnThePhone();
    use("tablet");
    addMember(c.member);
    sync();
    use("phone");
    const std::string before = snapshot();
    const auto membersBefore = local("SELECT * FROM relations ORDER BY rid");

    vfs.inject(c.fault);
    auto failed = download();
    vfs.clear();
    EXPECT_GT(vfs.failures(), 0);
    ASSERT_TRUE(failed->finished.has_value());
    EXPECT_TRUE(*failed->finished);
    EXPECT_EQ(warnings(*failed), Json(c.undone));
    EXPECT_FALSE(platform::Analytics::shared().errors("-1002").empty());
    EXPECT_EQ(local("SELECT * FROM relations ORDER BY rid"), membersBefore);
    if (c.undone == allSteps) {
      EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(local("SELECT * FROM user WHERE has_local_change = '1' AND name = '梅'").size(), 1u);
    EXPECT_EQ(local("SELECT * FROM relations WHERE has_local_change = '1' AND mobile = '13900000000'").size(), 1u);

    auto good = download();
    ASSERT_TRUE(good->finished.value_or(false));
    EXPECT_EQ(warnings(*good), Json::array());
    EXPECT_EQ(local(std::string("SELECT * FROM relations WHERE name = '") + c.member + "'").size(), 1u);
    // The phone's own edits stay, still marked for the next upload.
    EXPECT_EQ(local("SELECT * FROM user WHERE has_local_change = '1' AND name = '梅'").size(), 1u);
    EXPECT_EQ(local("SELECT * FROM relations WHERE has_local_change = '1' AND mobile = '13900000000'").size(), 1u);
  }
}

TEST_F(StoreDiskFaultTest, AnAcknowledgementThatCannotBeWrittenKeepsTheMarksAndTheRowsGoUpAgain) {
  const FaultySqliteVfs::Fault faults[] = {
      {.op = Op::Write, .pattern = kAppWal},
      {.op = Op::Sync, .pattern = kAppWal},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.op == Op::Write ? "write" : "sync");
    editOnThePhone();
    const std::string before = snapshot();
    vfs.inject(fault);
    DataTransmitter::initWithUserID(uid)->startUpload();
    vfs.clear();
    EXPECT_GT(vfs.failures(), 0);
    EXPECT_EQ(snapshot(), before);
    // The server took the rows all the same.
    auto mother = remote("SELECT * FROM members WHERE uid = ? AND name = '妈妈'", {uid});
    ASSERT_EQ(mother.size(), 1u);
    EXPECT_EQ(mother[0]["mobile"], "13900000000");
    EXPECT_EQ(remote("SELECT * FROM accounts WHERE uid = ?", {uid})[0]["name"], "梅");

    sync();
    EXPECT_TRUE(local("SELECT * FROM user WHERE has_local_change = '1'").empty());
    EXPECT_TRUE(local("SELECT * FROM relations WHERE has_local_change = '1'").empty());
    EXPECT_EQ(remote("SELECT * FROM members WHERE uid = ? AND name = '妈妈'", {uid}).size(), 1u);
    Rows phoneMother = local("SELECT * FROM relations WHERE name = '妈妈'");
    ASSERT_EQ(phoneMother.size(), 1u);
    EXPECT_EQ(phoneMother[0]["rid"], mother[0]["rid"]);
  }
}

}  // namespace
}  // namespace tavemo::test
