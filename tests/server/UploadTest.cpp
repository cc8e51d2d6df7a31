#include <atomic>

#include "common/TextConventions.h"
#include "platform/http/HttpClient.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

using platform::http::FormFields;
using ServerDatabase = server::ServerDatabase;

// What an upload is signed with. A test can also make one up, as with the uid that does not exist.
struct Account {
  std::string uid, usecret;
};

// The accounts me and other are registered anew for each test. Most uploads are made as me; other
// owns the rows that me must not be able to touch.
class UploadTest : public EngineServerFixture {
 protected:
  void SetUp() override {
    EngineServerFixture::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function only, so it has to be
    // looked for here before the server is used.
    if (IsSkipped() || HasFatalFailure()) return;
    restartWithCheapHashing();
    me = registered("me@example.com");
    other = registered("other@example.com");
  }

  // Goes through the server's own registration, so the uid and usecret are the ones it handed out
  // and will accept on later uploads.
  Account registered(const std::string& email) {
    HiRequest r = request("tavemo.kx.register");
    r.setParameterForKey("email", email);
    r.setParameterForKey("password", "secret-123");
    r.makeURL();
    Json p = answer(r.url());
    return {stringForKey(p["data"]["user"], "uid"), stringForKey(p["data"]["user"], "usecret")};
  }

  // Posted as the app posts it.
  platform::http::Outcome post(const Account& a, const FormFields& fields, const std::string& device = "TEST-DEVICE") {
    // The device id belongs to the request, so one account can upload as several devices. That
    // matters because the server tells the same local id apart by device: item 1 of two devices is
    // two items.
    Settings s = clientSettings();
    s.deviceId = device;
    HiRequest r(s);
    r.setMethod("tavemo.userinfo.upload");
    r.setUid(a.uid);
    r.setUsecret(a.usecret);
    r.makeURL();
    platform::http::Request request;
    request.url = r.url();
    return http.postFormSync(request, fields);
  }

  // For tests that expect a readable answer. Where the answer is dropped or cut, post is used
  // directly, since its outcome still tells a failed transfer from an unreadable body.
  Json upload(const Account& a, const FormFields& fields, const std::string& device = "TEST-DEVICE") {
    return packetOf(post(a, fields, device));
  }

  std::string one(const std::string& sql, const ServerDatabase::Values& values = {}) {
    auto rows = server->database().query(sql, values);
    return rows && !rows->empty() ? rows->front().begin()->second : "<none>";
  }

  // Every row the accounts' data lives in, as text.
  std::string snapshot() {
    // SELECT * takes in every column, so a change to any field of these four tables shows,
    // whichever account it belongs to. Compare before any download in between: that notes activity
    // on the account's row.
    std::string out;
    for (const char* table : {"accounts", "members", "exams", "shopping_items"}) {
      auto rows = server->database().query(std::string("SELECT * FROM ") + table);
      for (const auto& row : *rows)
        for (const auto& [column, value] : row) out += std::string(table) + "." + column + "=" + value + "\n";
    }
    return out;
  }

  platform::http::HttpClient http;
  Account me, other;
};



// The templates hold %U for the uid and %S for the usecret, which filled() puts in. This one is a
// member as the device stores her: rid 1000 is the device's own id, status 1 means present, and
// has_local_change 1 means not yet acknowledged.
const std::string kMother =
    R"({"rid":"1000","uid":"%U","name":"妈妈","birthday":"19550101","gender":"2","addtime":"2026-01-01 08:00:00 +0000","status":"1","tizhi":"B","mobile":"","diseases":"1","city":"杭州","province":"浙江","has_local_change":"1"})";
// Points at kMother in two ways, by the local rid 1000 and by the same name. The name is what ties
// the exam to her when the rid means nothing to the server.
const std::string kMothersExam =
    R"({"name":"妈妈","id":"1001","rid":"1000","uid":"%U","age":"70","gender":"2","tizhi":"B","jianyou":"","qingxiang":"C","yxzhiliao":"B","zuhe":"","total_score":"30","detail_score":"A:40,B:60","detail":"1:2,2:3","add_time":"2026-01-01 08:05:00 +0000","has_local_change":"1"})";
// The rid -1 marks an exam of the account holder, not of a member, and the server is expected to
// hand it back unchanged.
const std::string kOwnExam =
    R"({"name":"","id":"1002","rid":"-1","uid":"%U","age":"40","gender":"1","tizhi":"A","jianyou":"","qingxiang":"","yxzhiliao":"A","zuhe":"","total_score":"10","detail_score":"A:70","detail":"1:1","add_time":"2026-01-01 08:10:00 +0000","has_local_change":"1"})";
// Items have no id of the server's in the answer, just the cleared flag under the device's id.
const std::string kItem =
    R"({"id":"1","uid":"%U","name":"土豆2斤","status":"0","addtime":"2026-01-01 08:00:00 +0000","delete":"0","note":"","order":"","date":"20260101","category_id":"","item_id":"","has_local_change":"1"})";
// Belongs to the user field, which holds this one object directly, with no ids as keys around it.
const std::string kUser =
    R"({"uid":"%U","name":"小明","password":"%S","lastactive":"","birth":"19860304","gender":"1","tizhi":"A","diseases":"","has_local_change":"1","mobile":"","city":"","province":""})";

// The server has taken an entry when it answers has_local_change 0 for it; the device sent the
// same flag as 1.
bool clearedOnTheWire(const Json& entry) { return stringForKey(entry, "has_local_change") == "0"; }

// Works on a copy, so the templates stay reusable. The search starts again from the front after
// each replacement and ends when no placeholder is left, so the uid and usecret must not contain
// %U or %S themselves.
std::string filled(std::string text, const Account& a) {
  for (auto pos = text.find("%U"); pos != std::string::npos; pos = text.find("%U")) text.replace(pos, 2, a.uid);
  for (auto pos = text.find("%S"); pos != std::string::npos; pos = text.find("%S")) text.replace(pos, 2, a.usecret);
  return text;
}

TEST_P(UploadTest, AppliesTheFourFieldsAndAcknowledgesByTheDevicesIdsOnlyOnce) {
  // Four entries with links between them: exam 1001 belongs to member 1000 of the same upload,
  // which has no server id yet, while exam 1002 belongs to the account itself. The server has to
  // give the member her id before the exam can be stored with it.
  FormFields fields = {{"user", filled(kUser, me)},
                       {"relations", "{\"1000\":" + filled(kMother, me) + "}"},
                       {"tizhi", "{\"1001\":" + filled(kMothersExam, me) + ",\"1002\":" + filled(kOwnExam, me) + "}"},
                       {"todolist", "{\"1\":" + filled(kItem, me) + "}"}};
  Json first = upload(me, fields);
  ASSERT_EQ(stringForKey(first, "status"), "success") << jsonText(first);
  const Json& ack = first["data"];
  const std::string rid = stringForKey(ack["relations"]["1000"], "rid");
  EXPECT_GT(intValue(rid), 100000);
  EXPECT_EQ(jsonText(ack["user"]), R"({"has_local_change":"0"})");
  // The whole text is compared, so a field added to the acknowledgement fails here as well. For a
  // member it holds the new rid, the name and the cleared flag, still under the device's key 1000.
  EXPECT_EQ(jsonText(ack["relations"]), R"({"1000":{"rid":")" + rid + R"(","name":"妈妈","has_local_change":"0"}})");
  const std::string examId = stringForKey(ack["tizhi"]["1001"], "id");
  EXPECT_GT(intValue(examId), 100000);
  EXPECT_EQ(stringForKey(ack["tizhi"]["1001"], "rid"), rid) << "the exam follows its member's new id";
  EXPECT_EQ(stringForKey(ack["tizhi"]["1002"], "rid"), "-1");
  EXPECT_EQ(stringForKey(ack["tizhi"]["1001"], "has_local_change"), "0");
  EXPECT_EQ(jsonText(ack["todolist"]), R"({"1":{"has_local_change":"0"}})");

  EXPECT_EQ(one("SELECT name FROM accounts WHERE uid = ?", {me.uid}), "小明");
  EXPECT_EQ(one("SELECT birth FROM accounts WHERE uid = ?", {me.uid}), "19860304");
  EXPECT_EQ(one("SELECT usecret FROM accounts WHERE uid = ?", {me.uid}), me.usecret);
  EXPECT_EQ(one("SELECT city FROM members WHERE rid = ?", {rid}), "杭州");
  EXPECT_EQ(one("SELECT rid FROM exams WHERE examid = ?", {examId}), rid);
  EXPECT_EQ(one("SELECT name FROM shopping_items WHERE uid = ?", {me.uid}), "土豆2斤");

  // The acknowledgement was lost: the same upload again creates nothing and answers the same ids.
  std::string before = snapshot();
  Json again = upload(me, fields);
  ASSERT_EQ(stringForKey(again, "status"), "success") << jsonText(again);
  EXPECT_EQ(jsonText(again["data"]), jsonText(ack));
  // The repeat has to be recognised by device and local id, since the device never learnt the
  // server's ids and could only send 1000, 1001 and 1002 again.
  EXPECT_EQ(snapshot(), before);

  // The download gives back what arrived, in its own field names.
  HiRequest download = request("tavemo.kx.mydata");
  download.setParameterForKey("uid", me.uid);
  download.setUid(me.uid);
  download.setUsecret(me.usecret);
  download.makeURL();
  Json data = answer(download.url())["data"];
  ASSERT_EQ(data["relation"].size(), 1u);
  // Sent as birthday in the upload, the date comes back as birth.
  EXPECT_EQ(stringForKey(data["relation"][0], "birth"), "19550101");
  ASSERT_EQ(data["tizhi"].size(), 2u);
  EXPECT_EQ(stringForKey(data["user"], "name"), "小明");

  // Later edits go by the server's ids; another device's item 1 is its own item.
  Json edit = upload(me, {{"relations", "{\"" + rid + "\":{\"rid\":\"" + rid + "\",\"name\":\"母亲\",\"status\":\"0\"}}"},
                          {"tizhi", "{\"" + examId + "\":" + filled(kMothersExam, me) + "}"},
                          {"todolist", "{\"1\":" + filled(kItem, me) + "}"}},
                     "SECOND-DEVICE");
  ASSERT_EQ(stringForKey(edit, "status"), "success") << jsonText(edit);
  EXPECT_EQ(stringForKey(edit["data"]["relations"][rid], "name"), "母亲");
  EXPECT_EQ(stringForKey(edit["data"]["tizhi"][examId], "id"), examId);
  EXPECT_EQ(one("SELECT COUNT(*) FROM members"), "1");
  // Status, name and city joined: the edit sent 0 and 母亲 but no city, and 杭州 remains from the
  // first upload.
  EXPECT_EQ(one("SELECT status || name || city FROM members"), "0母亲杭州") << "fields left out are kept";
  // Still the two exams of the first upload, because the edit was keyed by an exam id the server
  // had given. The shopping item was keyed by a local 1 from a new device, so that count goes from
  // one to two.
  EXPECT_EQ(one("SELECT COUNT(*) FROM exams"), "2");
  EXPECT_EQ(one("SELECT COUNT(*) FROM shopping_items"), "2");
}

TEST_P(UploadTest, AMemberCreatedOfflineOnTwoUploadsIsFoundAgainByName) {
  // The first upload's answer never arrived; the device then also took a test for the member.
  ASSERT_EQ(stringForKey(upload(me, {{"relations", "{\"1000\":" + filled(kMother, me) + "}"}}), "status"), "success");
  // The member goes out again under her local id beside an exam that is new to the server. She
  // must not be created twice, and the exam must get the rid she already has.
  Json second = upload(me, {{"relations", "{\"1000\":" + filled(kMother, me) + "}"},
                            {"tizhi", "{\"1001\":" + filled(kMothersExam, me) + "}"}});
  ASSERT_EQ(stringForKey(second, "status"), "success") << jsonText(second);
  EXPECT_EQ(one("SELECT COUNT(*) FROM members"), "1");
  EXPECT_EQ(stringForKey(second["data"]["tizhi"]["1001"], "rid"), stringForKey(second["data"]["relations"]["1000"], "rid"));
  // Renamed on the device before any answer arrived: still the same member.
  std::string renamed = filled(kMother, me);
  // The length is taken in bytes with size(), since each of these characters is three bytes in
  // UTF-8.
  renamed.replace(renamed.find("妈妈"), std::string("妈妈").size(), "母亲");
  Json third = upload(me, {{"relations", "{\"1000\":" + renamed + "}"}});
  // The name no longer matches, so the device's id 1000 is what leads the server to the same
  // member; her row takes the new name.
  EXPECT_EQ(stringForKey(third["data"]["relations"]["1000"], "rid"), stringForKey(second["data"]["relations"]["1000"], "rid"));
  EXPECT_EQ(one("SELECT COUNT(*) FROM members"), "1");
  EXPECT_EQ(one("SELECT name FROM members"), "母亲");
  // Another device's member 1000 of another name is another person.
  std::string fathers = filled(kMother, me);
  // The local id alone would point at the member of the first device. Both the device and the name
  // differ here, so a second row is right.
  fathers.replace(fathers.find("妈妈"), std::string("妈妈").size(), "爸爸");
  upload(me, {{"relations", "{\"1000\":" + fathers + "}"}}, "SECOND-DEVICE");
  EXPECT_EQ(one("SELECT COUNT(*) FROM members"), "2");
  // An exam whose member was acknowledged in an earlier upload is pointed at it by name.
  std::string exam = filled(kMothersExam, me);
  // The exam gets the member's current name and then, below, the rid 1007, an id that this device
  // has not uploaded. With no member entry in the upload either, the name is the one thing left to
  // match by. The 6 replaced characters are "1000" with its quotes.
  exam.replace(exam.find("妈妈"), std::string("妈妈").size(), "母亲");
  Json late = upload(me, {{"tizhi", "{\"1003\":" + exam.replace(exam.find("\"1000\""), 6, "\"1007\"") + "}"}});
  EXPECT_EQ(stringForKey(late["data"]["tizhi"]["1003"], "rid"), stringForKey(second["data"]["relations"]["1000"], "rid"));
}

// A member removed and a new one of the same name in one upload, the entries in either order:
// the removed member never takes the new one in, and the new one's exam follows it.
TEST_P(UploadTest, ARemovedMemberIsNeverTheMatchForANewOneOfItsNameInEitherOrder) {
  // Each order gets an account of its own, so the second round does not find members or exams left
  // by the first.
  for (bool removalFirst : {true, false}) {
    SCOPED_TRACE(removalFirst ? "removal first" : "new member first");
    Account a = registered(std::string(removalFirst ? "first" : "second") + "@example.com");
    // Created from another device on purpose: for the device that uploads next, local id 1000 is
    // unknown, so a match by name would be the way the new entry could wrongly land on the old
    // member.
    Json made = upload(a, {{"relations", "{\"1000\":" + filled(kMother, a) + "}"}}, "OLD-DEVICE");
    const std::string old = stringForKey(made["data"]["relations"]["1000"], "rid");
    ASSERT_FALSE(old.empty()) << jsonText(made);
    std::string removal = filled(kMother, a);
    removal.replace(removal.find("\"status\":\"1\""), 12, "\"status\":\"0\"");
    // The key decides which member is meant, not the rid inside the entry, which is 1000 in both.
    // The removal goes under the server's id and the new member under the local one.
    const std::string removed = "\"" + old + "\":" + removal, fresh = "\"1000\":" + filled(kMother, a);
    std::string exam = filled(kMothersExam, a);
    Json p = upload(a, {{"relations", "{" + (removalFirst ? removed + "," + fresh : fresh + "," + removed) + "}"},
                        {"tizhi", "{\"1001\":" + exam + "}"}});
    ASSERT_EQ(stringForKey(p, "status"), "success") << jsonText(p);
    const std::string rid = stringForKey(p["data"]["relations"]["1000"], "rid");
    EXPECT_NE(rid, old);
    EXPECT_EQ(one("SELECT status FROM members WHERE rid = ?", {old}), "0");
    EXPECT_EQ(one("SELECT status FROM members WHERE rid = ?", {rid}), "1");
    EXPECT_EQ(one("SELECT name FROM members WHERE rid = ?", {rid}), "妈妈");
    // The exam names rid 1000 and a name that both members share, so it would be easy to hang it
    // on the removed one. It has to end up on the row made for key 1000.
    EXPECT_EQ(one("SELECT rid FROM exams WHERE uid = ?", {a.uid}), rid);
    EXPECT_EQ(stringForKey(p["data"]["tizhi"]["1001"], "rid"), rid);
  }
}

// One device removes a member while another, not yet told, edits her: the edit is taken, and
// she stays removed, since no screen brings a removed member back.
TEST_P(UploadTest, AnEditFromADeviceThatHasNotHeardOfARemovalLeavesTheMemberRemoved) {
  Account a = registered("stale@example.com");
  Json made = upload(a, {{"relations", "{\"1000\":" + filled(kMother, a) + "}"}}, "PHONE");
  const std::string rid = stringForKey(made["data"]["relations"]["1000"], "rid");
  ASSERT_FALSE(rid.empty()) << jsonText(made);
  std::string removal = filled(kMother, a);
  // The 12 characters are "status":"1" with its quotes and colon; the replacement has the same
  // length.
  removal.replace(removal.find("\"status\":\"1\""), 12, "\"status\":\"0\"");
  ASSERT_EQ(stringForKey(upload(a, {{"relations", "{\"" + rid + "\":" + removal + "}"}}, "PHONE"), "status"), "success");
  // The template still says status 1, as a device would send it that does not know of the removal.
  // The tablet therefore sends two things in one entry: a new name, which is taken, and a status
  // that must not undo the 0.
  std::string edit = filled(kMother, a);
  edit.replace(edit.find("\"name\":\"妈妈\""), 15, "\"name\":\"母亲\"");
  Json p = upload(a, {{"relations", "{\"" + rid + "\":" + edit + "}"}}, "TABLET");
  ASSERT_EQ(stringForKey(p, "status"), "success") << jsonText(p);
  // The edit is acknowledged like any other, so the tablet does not keep sending it.
  EXPECT_EQ(stringForKey(p["data"]["relations"][rid], "has_local_change"), "0");
  EXPECT_EQ(one("SELECT status FROM members WHERE rid = ?", {rid}), "0");
  EXPECT_EQ(one("SELECT name FROM members WHERE rid = ?", {rid}), "母亲");
}

TEST_P(UploadTest, AnAnswerLostOrCutAfterTheServerAppliedTheUploadIsHarmlessToRepeat) {
  // Atomic because the test changes it while the server may read it to answer a request. It holds
  // the enum as an int, which is why it is cast both ways.
  std::atomic<int> fault{static_cast<int>(server::LocalServer::AnswerFault::Dropped)};
  server::LocalServer::Options options;
  // Captures fault by reference, so the test switches from one fault to the next without
  // restarting the server. Other methods are answered normally.
  options.answerFault = [&](const std::string& method) {
    return method == "tavemo.userinfo.upload" ? static_cast<server::LocalServer::AnswerFault>(fault.load())
                                              : server::LocalServer::AnswerFault::None;
  };
  // The account me was registered before this restart and is still known after it, so its uid and
  // usecret can go on being used.
  restartWithCheapHashing(options);
  const FormFields fields = {{"relations", "{\"1000\":" + filled(kMother, me) + "}"},
                             {"tizhi", "{\"1001\":" + filled(kMothersExam, me) + "}"},
                             {"todolist", "{\"1\":" + filled(kItem, me) + "}"}};
  auto dropped = post(me, fields);
  EXPECT_FALSE(dropped.ok()) << dropped.response.body;
  // Taken after the first upload, whose answer was lost, and compared after two more. If either of
  // those had created or altered a row, the texts would differ.
  const std::string applied = snapshot();
  EXPECT_EQ(one("SELECT COUNT(*) FROM members"), "1") << "applied before the answer was lost";

  fault = static_cast<int>(server::LocalServer::AnswerFault::Truncated);
  auto cut = post(me, fields);
  // A cut answer still counts as delivered by HTTP; it is the JSON that no longer parses. The
  // device has to treat both kinds as unanswered and send again.
  ASSERT_TRUE(cut.ok());
  EXPECT_FALSE(parseJson(cut.response.body)) << cut.response.body;

  fault = static_cast<int>(server::LocalServer::AnswerFault::None);
  Json whole = upload(me, fields);
  EXPECT_EQ(stringForKey(whole, "status"), "success");
  EXPECT_EQ(snapshot(), applied) << "nothing applied twice";
  EXPECT_EQ(stringForKey(whole["data"]["tizhi"]["1001"], "rid"), stringForKey(whole["data"]["relations"]["1000"], "rid"));
}

// A form that is not what the app sends is refused whole; an entry that breaks a rule is
// refused alone, named in "refused", while every other entry of the upload is applied.
TEST_P(UploadTest, BadEntriesAreRefusedOneByOneAndTheRestIsApplied) {
  // The other account needs a real member and exam first, so that the entries below can name ids
  // that exist but belong to someone else.
  Json theirs = upload(other, {{"relations", "{\"1000\":" + filled(kMother, other) + "}"},
                               {"tizhi", "{\"1001\":" + filled(kMothersExam, other) + "}"}});
  ASSERT_EQ(stringForKey(theirs, "status"), "success") << jsonText(theirs);
  const std::string theirRid = stringForKey(theirs["data"]["relations"]["1000"], "rid");
  const std::string theirExam = stringForKey(theirs["data"]["tizhi"]["1001"], "id");
  const std::string mother = "{\"1000\":" + filled(kMother, me) + "}";
  // Gives mother's exam under key 1001 with its rid pointed elsewhere: at the other account's
  // member, or at 1000 when her own entry is refused.
  auto withRid = [&](const std::string& rid) {
    std::string exam = filled(kMothersExam, me);
    return "{\"1001\":" + exam.replace(exam.find("\"1000\""), 6, "\"" + rid + "\"") + "}";
  };

  // These fail on the shape of the form itself: unreadable JSON, a wrong container, a key that is
  // no number, or a value that is not plain. Then no entry is applied, not even a good one.
  struct Whole {
    const char* what;
    FormFields fields;
  } wholes[] = {
      {"not JSON", {{"relations", "{\"1000\":{\"name\":"}}},
      {"an array", {{"tizhi", "[]"}}},
      {"a key that is no id", {{"todolist", "{\"first\":" + filled(kItem, me) + "}"}}},
      {"a nested value", {{"relations", R"({"1000":{"name":{"x":"1"}}})"}}},
  };
  for (const auto& c : wholes) {
    std::string before = snapshot();
    Json p = upload(me, c.fields);
    EXPECT_EQ(stringForKey(p, "status"), "failure") << c.what;
    EXPECT_EQ(stringForKey(p, "status_msg"), "上传的数据格式不对，请更新应用后再试") << c.what;
    EXPECT_EQ(snapshot(), before) << c.what;
  }

  // Each bad entry goes beside a good shopping item, which must arrive whatever the bad one is.
  struct Entry {
    const char* what;
    FormFields fields;
    const char* field;
    // A string and not a literal, because some ids are known only at run time, such as the other
    // account's rid.
    std::string id;
    // The refusal is matched on its text, so each case also checks that it was refused for the
    // right rule. Sizes are one over the limits: 19 units for a name, 101 for an item, 4097 bytes
    // for a value.
    const char* reason;
  } entries[] = {
      {"an odd status", {{"relations", R"({"1000":{"name":"妈妈","status":"2"}})"}}, "relations", "1000", "上传的数据格式不对，请更新应用后再试"},
      {"a member without a name", {{"relations", R"({"1000":{"rid":"1000","status":"1"}})"}}, "relations", "1000", "上传的家人或购物项没有名字"},
      {"a very long name", {{"relations", R"({"1000":{"name":"一二三四五六七八九十一二三四五六七八九"}})"}}, "relations", "1000", "名字太长了，取个短一点的吧。"},
      {"a very long own name", {{"user", R"({"name":")" + std::string(19, 'x') + "\"}"}}, "user", me.uid, "名字太长了，取个短一点的吧。"},
      {"a very long item", {{"todolist", R"({"7":{"name":")" + std::string(101, 'x') + "\"}}"}}, "todolist", "7", "购物项太长了，请写短一点"},
      {"an exam without its type", {{"tizhi", R"({"1001":{"rid":"-1","detail":"1:1"}})"}}, "tizhi", "1001", "上传的测试结果不完整"},
      {"a value beyond 4096 bytes", {{"tizhi", R"({"1001":{"rid":"-1","tizhi":"A","detail":")" + std::string(4097, '1') + "\"}}"}}, "tizhi", "1001", "内容太长了，请写短一点"},
      {"a NUL in a name", {{"todolist", R"({"7":{"name":"土豆\u0000"}})"}}, "todolist", "7", "内容里有无法保存的字符"},
      {"an ESC in a note", {{"todolist", R"({"7":{"name":"土豆","note":"\u001b[31m"}})"}}, "todolist", "7", "内容里有无法保存的字符"},
      {"a bidi override in a name", {{"relations", "{\"1000\":{\"name\":\"妈\u202e妈\"}}"}}, "relations", "1000", "内容里有无法保存的字符"},
      {"another account's member", {{"relations", "{\"" + theirRid + "\":{\"name\":\"妈妈\"}}"}}, "relations", theirRid, "上传的数据不属于这个账户，请重新登录"},
      {"an exam of another account's member", {{"tizhi", withRid(theirRid)}}, "tizhi", "1001", "上传的数据不属于这个账户，请重新登录"},
      {"another account's exam", {{"tizhi", "{\"" + theirExam + "\":" + filled(kOwnExam, me) + "}"}}, "tizhi", theirExam, "上传的数据不属于这个账户，请重新登录"},
      {"another account's uid", {{"user", filled(kUser, other)}}, "user", me.uid, "上传的数据不属于这个账户，请重新登录"},
      {"the exam of a refused member", {{"relations", R"({"1000":{"name":"妈妈","status":"2"}})"}, {"tizhi", withRid("1000")}}, "tizhi", "1001", "这个测试结果所属的家人没能同步"},
  };
  const std::string myName = one("SELECT name FROM accounts WHERE uid = ?", {me.uid});
  // Good items stay in the table from case to case, so each case gets a new id, 101 for the first
  // and 102 for the next. A repeated id would let an earlier item pass for this one.
  int good = 100;
  for (const auto& c : entries) {
    FormFields fields = c.fields;
    const std::string goodId = std::to_string(++good);
    const std::string item = R"({")" + goodId + R"(":{"name":"白菜"}})";
    bool merged = false;
    for (auto& [name, value] : fields)
      if (name == "todolist") value.insert(value.size() - 1, "," + item.substr(1, item.size() - 2)), merged = true;
    if (!merged) fields.emplace_back("todolist", item);
    Json p = upload(me, fields);
    // The packet says success although an entry was refused; refusals are told in the refused list
    // alone.
    ASSERT_EQ(stringForKey(p, "status"), "success") << c.what << ": " << jsonText(p);
    const Json& data = p["data"];
    EXPECT_TRUE(clearedOnTheWire(data["todolist"][goodId])) << c.what;
    const Json& refused = data["refused"];
    // Searched, not compared as a whole, because one case gives two refusals: the member with the
    // odd status and the exam that depended on her.
    bool named = false;
    for (const Json& r : refused)
      named = named || (stringForKey(r, "field") == c.field && stringForKey(r, "id") == c.id &&
                        stringForKey(r, "reason") == c.reason);
    EXPECT_TRUE(named) << c.what << ": " << jsonText(refused);
    // A refused entry is missing from its field's answer. The user field has no entries by id, so
    // there the missing flag shows it; a cleared flag would make the device forget a change that
    // was not stored.
    if (std::string(c.field) != "user") {
      EXPECT_FALSE(data[c.field].contains(c.id)) << c.what;
    }
    else EXPECT_FALSE(data["user"].contains("has_local_change")) << c.what;
    EXPECT_EQ(one("SELECT COUNT(*) FROM shopping_items WHERE uid = ? AND id = ?", {me.uid, goodId}), "1") << c.what;
    EXPECT_EQ(one("SELECT COUNT(*) FROM members WHERE uid = ?", {me.uid}), "0") << c.what;
    EXPECT_EQ(one("SELECT COUNT(*) FROM exams WHERE uid = ?", {me.uid}), "0") << c.what;
    // 7 is the id of every bad item above, so a count by id finds it apart from the good ones.
    EXPECT_EQ(one("SELECT COUNT(*) FROM shopping_items WHERE uid = ? AND id = '7'", {me.uid}), "0") << c.what;
    EXPECT_EQ(one("SELECT name FROM accounts WHERE uid = ?", {me.uid}), myName) << c.what;
  }

  // A good member beside a bad exam: the member arrives, the exam is named.
  Json mixed = upload(me, {{"relations", mother}, {"tizhi", R"({"1001":{"rid":"1000"}})"}});
  ASSERT_EQ(stringForKey(mixed, "status"), "success");
  EXPECT_TRUE(clearedOnTheWire(mixed["data"]["relations"]["1000"]));
  // The exam is refused for itself here, since it lacks its type and its member was taken; the
  // list holds nothing else.
  EXPECT_EQ(jsonText(mixed["data"]["refused"]), R"([{"field":"tizhi","id":"1001","reason":"上传的测试结果不完整"}])");

  // A uid that does not exist cannot sign an upload at all.
  EXPECT_EQ(stringForKey(upload({"987654", me.usecret}, {{"relations", mother}}), "status_msg"), "用户验证失败，请重新登录");
  // Nothing marked: nothing to do, and a plain success with no refusal list.
  Json empty = upload(me, {});
  EXPECT_EQ(stringForKey(empty, "status"), "success");
  EXPECT_TRUE(empty["data"].empty());
}

// A result stored without its answers (an older app's, or a type set by hand) is a result.
TEST_P(UploadTest, AnExamWithAnEmptyDetailIsTaken) {
  std::string exam = filled(kOwnExam, me);
  // The 14 characters are "detail":"1:1" with quotes and colon. The search includes the colon, so
  // detail_score is not hit.
  exam.replace(exam.find(R"("detail":"1:1")"), 14, R"("detail":"")");
  Json p = upload(me, {{"tizhi", "{\"1002\":" + exam + "}"}});
  ASSERT_EQ(stringForKey(p, "status"), "success") << jsonText(p);
  EXPECT_TRUE(clearedOnTheWire(p["data"]["tizhi"]["1002"]));
  EXPECT_FALSE(p["data"].contains("refused"));
  // Type A, the slash, then nothing: the detail is stored as an empty text.
  EXPECT_EQ(one("SELECT tizhi || '/' || detail FROM exams WHERE uid = ?", {me.uid}), "A/");
}

// The shopping form's limit: 100 UTF-16 units.
TEST_P(UploadTest, ShoppingItemsUpToAHundredUnitsAreTakenAndLongerOnesRefusedAlone) {
  // One item on each side of the limit in the same upload. The letters are ASCII, so a character
  // is one unit.
  Json p = upload(me, {{"todolist", R"({"1":{"name":")" + std::string(100, 'x') + R"("},"2":{"name":")" +
                                        std::string(101, 'x') + R"("}})"}});
  ASSERT_EQ(stringForKey(p, "status"), "success") << jsonText(p);
  EXPECT_TRUE(clearedOnTheWire(p["data"]["todolist"]["1"]));
  EXPECT_EQ(jsonText(p["data"]["refused"]), R"([{"field":"todolist","id":"2","reason":"购物项太长了，请写短一点"}])");
  EXPECT_EQ(one("SELECT COUNT(*) FROM shopping_items WHERE uid = ?", {me.uid}), "1");
}

// The person form's limit: 18 UTF-16 units, a character beyond the basic plane counting two.
TEST_P(UploadTest, NamesUpToEighteenUtf16UnitsAreTakenAndLongerOnesRefused) {
  // Each emoji is two UTF-16 units, so nine make 18 and ten make 20. Counting bytes would refuse
  // the nine (36 in UTF-8), and counting characters would let the ten through, so the pair pins
  // down the unit.
  std::string nine, ten;
  for (int i = 0; i < 9; ++i) nine += "😀";
  ten = nine + "😀";
  Json taken = upload(me, {{"user", R"({"name":")" + std::string(18, 'x') + "\"}"},
                           {"relations", R"({"1000":{"name":")" + nine + "\"}}"}});
  ASSERT_EQ(stringForKey(taken, "status"), "success") << jsonText(taken);
  EXPECT_EQ(one("SELECT name FROM accounts WHERE uid = ?", {me.uid}), std::string(18, 'x'));
  EXPECT_EQ(one("SELECT name FROM members WHERE uid = ?", {me.uid}), nine);

  // Uses a new local id, 1001, so that the entry stands for a new member and not for a rename of
  // 1000.
  Json refused = upload(me, {{"relations", R"({"1001":{"name":")" + ten + "\"}}"}});
  EXPECT_EQ(stringForKey(refused["data"]["refused"][0], "reason"), "名字太长了，取个短一点的吧。");
  EXPECT_FALSE(refused["data"]["relations"].contains("1001"));
}

// The TEST_P bodies run for the values listed here, and engineName makes the part of the test name
// that tells the engines apart.
INSTANTIATE_TEST_SUITE_P(Engines, UploadTest, allEngines(), engineName);

}  // namespace
}  // namespace tavemo::test
