#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "net/DeviceRegistration.h"
#include "tests/server/RawConnection.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

class HostileClientTest : public ServerFixture {
 protected:
  void SetUp() override { env.clock().set(*HiRequest::parseRequestTime("2026-01-01 08:00:00")); }

  void start(int requestSeconds) {
    server::LocalServer::Options options;
    options.frontEndLimits = [requestSeconds](server::FrontEndLimits& limits) { limits.requestSeconds = requestSeconds; };
    options.keepAliveSeconds = 60;
    startServer(options);
  }

  std::string signedVersionCheck() {
    HiRequest r = request("tavemo.kx.vercom");
    r.setParameterForKey("appVersion", "1.0");
    r.makeURL();
    return target(r.url());
  }
};

TEST_F(HostileClientTest, TricklingHeadsAndBodiesNeitherStarveOthersNorOutliveTheirDeadline) {
  start(1);
  const std::string uid = addAccount("slow@example.com", "SLOWSECRET1");
  HiRequest upload = request("tavemo.userinfo.upload");
  upload.setUid(uid);
  upload.setUsecret("SLOWSECRET1");
  upload.makeURL();
  const std::string form = " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n";
  // A head that never ends, and bodies the endpoints asked for that never end.
  const std::string starts[] = {
      "GET /request/?a",
      "POST /user/reset" + form + "Content-Length: 4000\r\n\r\ntoken=",
      "POST " + target(upload.url()) + form + "Content-Length: 100000\r\n\r\ntodolist=",
  };
  // A well-behaved client on a keep-alive connection, idle while the others trickle.
  RawConnection idle(server->port());
  ASSERT_TRUE(idle.connected());
  const std::string get = "GET " + signedVersionCheck() + " HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_TRUE(idle.send(get));
  ASSERT_NE(idle.answer().find("\"status\":\"success\""), std::string::npos);

  std::vector<std::unique_ptr<RawConnection>> tricklers;
  for (int i = 0; i < 60; ++i) {
    tricklers.push_back(std::make_unique<RawConnection>(server->port()));
    ASSERT_TRUE(tricklers.back()->connected());
    tricklers.back()->send(starts[i % 3]);
  }
  // While they all hold a connection, a normal signed request is answered.
  Json packet = answer(server->baseUrl() + signedVersionCheck());
  EXPECT_EQ(stringForKey(packet, "status"), "success");

  // Every trickler is cut off at its deadline although it keeps sending.
  const std::string drip = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
  std::size_t closed = 0;
  auto deadline = Steady::now() + std::chrono::seconds(30);
  for (std::size_t step = 0; closed < tricklers.size() && Steady::now() < deadline; ++step) {
    closed = 0;
    for (auto& t : tricklers) {
      if (t->closedByServer()) ++closed;
      else t->send(std::string(1, drip[step % drip.size()]));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(closed, tricklers.size());
  EXPECT_TRUE(waitForCounts(*server, [&](const auto& counts) { return counts.cutOff >= tricklers.size(); }));

  // The idle keep-alive connection was not taken for one of them.
  EXPECT_FALSE(idle.closedByServer());
  ASSERT_TRUE(idle.send(get));
  EXPECT_NE(idle.answer().find("\"status\":\"success\""), std::string::npos);
}

TEST_F(HostileClientTest, ABodyIsAskedForOnlyOnceItsHeadIsAccepted) {
  start(10);
  const std::string uid = addAccount("continue@example.com", "GOSECRET12");
  auto head = [&](const std::string& usecret) {
    HiRequest r = request("tavemo.userinfo.upload");
    r.setUid(uid);
    r.setUsecret(usecret);
    r.makeURL();
    return "POST " + target(r.url()) +
           " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: 11\r\nExpect: 100-continue\r\n\r\n";
  };
  // Accepted: the server asks for the body, then answers the whole request.
  RawConnection accepted(server->port());
  ASSERT_TRUE(accepted.send(head("GOSECRET12")));
  std::string interim = accepted.answer();
  EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(accepted.send("todolist={}"));
  std::string text = accepted.answer();
  EXPECT_NE(text.find("\"status\":\"success\""), std::string::npos) << text;

  // Refused on its user: the answer comes at once and no body is asked for.
  RawConnection refused(server->port());
  ASSERT_TRUE(refused.send(head("WRONGSECRET")));
  text = refused.answer();
  EXPECT_TRUE(text.starts_with("HTTP/1.1 200 OK")) << text;
  EXPECT_NE(text.find("用户验证失败"), std::string::npos) << text;
}

TEST_F(HostileClientTest, ASecondServerOnATakenPortRefusesToStart) {
  start(10);
  server::LocalServer::Options options;
  options.dataDir = env.root() / "second";
  options.port = server->port();
  server::LocalServer second(options);
  std::string error;
  EXPECT_FALSE(second.start(error));
  EXPECT_NE(error.find("already in use"), std::string::npos) << error;
  // The first one still answers every request alone.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(stringForKey(answer(server->baseUrl() + signedVersionCheck()), "status"), "success");
}

TEST_F(HostileClientTest, TheListenBacklogIsWellAboveFive) {
  start(10);
  // For a listening socket, ss shows the backlog in its Send-Q column.
  std::string command = "ss -Hltn 'sport = :" + std::to_string(server->port()) + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  char line[512] = {};
  bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  ASSERT_TRUE(read) << "ss (iproute2) shows no listening socket on the port";
  unsigned long queued = 0, backlog = 0;
  char state[32];
  ASSERT_EQ(std::sscanf(line, "%31s %lu %lu", state, &queued, &backlog), 3) << line;
  EXPECT_GE(backlog, 128u) << line;
}

TEST_F(HostileClientTest, HeadOnTheEndpointRunsNoMethod) {
  start(10);
  DeviceRegistration device;
  device.appName = "tavemo";
  device.appVersion = "1.0";
  device.deviceUid = "DEVICE-HEAD";
  device.deviceToken = "<0a1b>";
  const std::string url = target(makeDeviceRegisterRequest(device, clientSettings()).url());
  auto head = client->Head(url.c_str());
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 405);
  EXPECT_EQ(head->get_header_value("Allow"), "GET, POST");
  auto rows = server->database().query("SELECT * FROM devices");
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->empty());
  // The same URL by GET does register: HEAD was refused for its method, not its URL.
  EXPECT_EQ(stringForKey(answer(server->baseUrl() + url), "status"), "success");
  EXPECT_EQ(server->database().query("SELECT * FROM devices")->size(), 1u);
  // Files still answer HEAD.
  EXPECT_EQ(client->Head("/mobile/60/1_60.jpg")->status, 200);
}

mode_t modeOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

TEST_F(HostileClientTest, TheDatabaseItsJournalAndTheLogAreOwnerOnly) {
  const fs::path data = env.root() / "server";
  // Files an older server left readable by all are tightened too.
  fs::create_directories(data);
  fs::permissions(data, fs::perms::all);
  writeFile(data / "server.log", "old line\n");
  fs::permissions(data / "server.log", fs::perms::all);
  start(10);
  addAccount("mode@example.com", "SECRET");
  server->flushLog();
  EXPECT_EQ(modeOf(data), 0700u);
  for (const char* name : {"server.db", "server.db-wal", "server.db-shm", "server.log", "client-settings.json"}) {
    ASSERT_TRUE(fs::exists(data / name)) << name;
    EXPECT_EQ(modeOf(data / name), 0600u) << name;
  }
}

}  // namespace
}  // namespace tavemo::test
