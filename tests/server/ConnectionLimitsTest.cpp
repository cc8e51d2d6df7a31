#include <functional>
#include <memory>

#include "server/http/ClientAddress.h"
#include "tests/server/RawConnection.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

// Stops after the Host line, without the blank line that ends a head, so a test can add further
// headers. Whoever uses it must append the closing "\r\n".
constexpr const char* kPicture = "GET /mobile/60/1_60.jpg HTTP/1.1\r\nHost: x\r\n";

class ConnectionLimitsTest : public ServerFixture {
 protected:
  // The manual clock gives the signed upload its timestamp, and it stands still at a fixed moment,
  // so a test that takes long in real time does not age the request.
  void SetUp() override { env.clock().set(*HiRequest::parseRequestTime("2026-01-01 08:00:00")); }

  // Must run before any connection is opened, since the port is known only then. The callback
  // changes the limits it names and leaves the others as they were; the 60 seconds of keep-alive
  // let an answered connection stay open and go on holding its place.
  void start(std::function<void(server::FrontEndLimits&)> limits) {
    server::LocalServer::Options options;
    options.keepAliveSeconds = 60;
    options.frontEndLimits = std::move(limits);
    startServer(options);
  }

  // Gives the head alone, signed by a fresh account because uploads need a signed-in user. The
  // length is also part of the account's e-mail, so two heads in one test need different lengths.
  // A caller that sends fewer than `length` bytes leaves the server waiting for the rest.
  std::string uploadHead(std::size_t length) {
    const std::string uid = addAccount("room" + std::to_string(length) + "@example.com", "ROOMSECRET1");
    HiRequest r = request("tavemo.userinfo.upload");
    r.setUid(uid);
    r.setUsecret("ROOMSECRET1");
    r.makeURL();
    return "POST " + target(r.url()) + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           "Content-Length: " + std::to_string(length) + "\r\n\r\n";
  }

  std::string log() {
    // Lines may still be buffered while the server runs; without the flush the file could lack the
    // newest ones.
    server->flushLog();
    return readFile(env.root() / "server" / "server.log");
  }
};

TEST_F(ConnectionLimitsTest, AnAddressHasItsShareOfConnectionsAndOtherAddressesTheirs) {
  start([](server::FrontEndLimits& limits) { limits.connectionsPerAddress = 2; });
  const std::string get = std::string(kPicture) + "\r\n";
  std::vector<std::unique_ptr<RawConnection>> kept;
  for (int i = 0; i < 2; ++i) {
    kept.push_back(std::make_unique<RawConnection>(server->port()));
    ASSERT_TRUE(kept.back()->send(get));
    // An answer proves the connection was admitted. Keeping the object keeps the socket open, so
    // after two rounds both places are taken.
    ASSERT_TRUE(kept.back()->answer().starts_with("HTTP/1.1 200")) << i;
  }
  // Further connections from the same address are closed at once, unread.
  for (int i = 0; i < 3; ++i) {
    RawConnection extra(server->port());
    // The result is not checked: the server may close before the request has been written.
    extra.send(get);
    bool closed = false;
    EXPECT_EQ(extra.untilClosed(closed), "") << i;
    EXPECT_TRUE(closed) << i;
  }
  EXPECT_EQ(server->connectionCounts().turnedAway, 3u);
  // Another client is served meanwhile.
  RawConnection other(server->port(), "127.0.0.2");
  ASSERT_TRUE(other.send(get));
  EXPECT_TRUE(other.answer().starts_with("HTTP/1.1 200"));
  // A place given back is free again.
  kept.pop_back();
  // Three were open, two in `kept` and `other`; dropping one leaves 2. The server notices the
  // close in its own time, so connecting before this count could still be turned away.
  ASSERT_TRUE(waitForCounts(*server, [](const auto& counts) { return counts.open == 2; }));
  RawConnection again(server->port());
  ASSERT_TRUE(again.send(get));
  EXPECT_TRUE(again.answer().starts_with("HTTP/1.1 200"));
}

TEST_F(ConnectionLimitsTest, BodiesTogetherHoldNoMoreThanTheirRoom) {
  start([](server::FrontEndLimits& limits) { limits.bodiesMegabytes = 1; });
  const std::string fields = "todolist=%7B%7D&pad=";
  const std::size_t length = 900 * 1024;
  RawConnection first(server->port());
  // The fields are part of the 800 KB, so exactly 819200 of the declared 921600 body bytes are
  // sent and the request stays unfinished, holding its room.
  ASSERT_TRUE(first.send(uploadHead(length) + fields + std::string(800 * 1024 - fields.size(), 'c')));
  ASSERT_TRUE(waitForCounts(*server, [](const auto& counts) { return counts.bodyBytes >= 800 * 1024; }));

  // No room for a second body: that request is answered busy and its connection closed.
  RawConnection second(server->port(), "127.0.0.2");
  // Only 9 of the 100 declared bytes are sent, so the busy answer has to come without waiting for
  // the whole body.
  ASSERT_TRUE(second.send(uploadHead(100) + "todolist="));
  bool closed = false;
  const std::string busy = second.untilClosed(closed);
  EXPECT_TRUE(busy.starts_with("HTTP/1.1 503")) << busy;
  EXPECT_TRUE(closed);

  // The first is read to its end and answered; its room is given back.
  ASSERT_TRUE(first.send(std::string(length - 800 * 1024, 'c')));
  EXPECT_NE(first.answer().find("\"status\":\"success\""), std::string::npos);
  EXPECT_TRUE(waitForCounts(*server, [](const auto& counts) { return counts.bodyBytes == 0; }));
}

TEST_F(ConnectionLimitsTest, BehindATrustedProxyTheForwardedAddressIsTheClient) {
  start([](server::FrontEndLimits& limits) {
    limits.connectionsPerAddress = 1;
    limits.trustedProxies = {"127.0.0.2"};
  });
  const std::string slowPost =
      "POST /user/reset HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "X-Forwarded-For: 203.0.113.5, 198.51.100.7\r\nContent-Length: 100\r\n\r\ntoken=";
  // The proxy's first connection holds client 198.51.100.7's one place while its body comes.
  RawConnection holding(server->port(), "127.0.0.2");
  ASSERT_TRUE(holding.send(slowPost));
  // Body bytes are counted only once the head has been read, so from here the forwarded client is
  // known to hold its place.
  ASSERT_TRUE(waitForCounts(*server, [](const auto& counts) { return counts.bodyBytes > 0; }));

  // That client's next request through the proxy is answered busy; another client's is
  // served, on a third connection from the proxy (whose own connections are not capped).
  RawConnection same(server->port(), "127.0.0.2");
  // Refused with a 503 and not by a silent close as in the first test: the connection is the
  // proxy's, and the client is known only after the headers are read.
  ASSERT_TRUE(same.send(std::string(kPicture) + "X-Forwarded-For: 198.51.100.7\r\n\r\n"));
  EXPECT_TRUE(same.answer().starts_with("HTTP/1.1 503")) << "the same client";
  RawConnection another(server->port(), "127.0.0.2");
  ASSERT_TRUE(another.send(std::string(kPicture) + "X-Forwarded-For: 198.51.100.7, 198.51.100.8\r\n\r\n"));
  EXPECT_TRUE(another.answer().starts_with("HTTP/1.1 200")) << "another client";

  // From anyone but the proxy the header is the client's own claim, and ignored.
  RawConnection direct(server->port());
  ASSERT_TRUE(direct.send(std::string(kPicture) + "X-Forwarded-For: 198.51.100.7\r\n\r\n"));
  EXPECT_TRUE(direct.answer().starts_with("HTTP/1.1 200")) << "a direct client";

  const std::string text = log();
  EXPECT_NE(text.find(" 198.51.100.8 GET /mobile/60/1_60.jpg"), std::string::npos) << text;
  EXPECT_NE(text.find(" 198.51.100.7 GET /mobile/60/1_60.jpg 503 busy"), std::string::npos) << text;
  EXPECT_NE(text.find(" 127.0.0.1 GET /mobile/60/1_60.jpg"), std::string::npos) << text;
  // The proxy's own address must not stand as the client in a request line.
  EXPECT_EQ(text.find("127.0.0.2 GET"), std::string::npos) << text;
}

TEST(ClientAddress, IsTheLastForwardedHopOnlyFromATrustedProxy) {
  const server::ClientAddress clients({"10.0.0.1", "::1", "not an address"});
  // The header name matches in either case, and with several headers the last hop of the last one
  // counts. A last hop that is no address gives the peer, not the hop before it. Addresses are
  // compared by value, so 0:0:0:0:0:0:0:1 matches the listed ::1, and the result comes back in its
  // short form.
  struct Case {
    const char* peer;
    std::vector<std::pair<std::string, std::string>> headers;
    const char* client;
  } cases[] = {
      {"10.0.0.1", {{"X-Forwarded-For", "203.0.113.9"}}, "203.0.113.9"},
      {"10.0.0.1", {{"x-forwarded-for", "198.51.100.1, 203.0.113.9"}}, "203.0.113.9"},
      {"10.0.0.1", {{"X-Forwarded-For", "198.51.100.1"}, {"X-Forwarded-For", "192.0.2.4,203.0.113.9"}}, "203.0.113.9"},
      {"10.0.0.1", {{"X-Forwarded-For", "203.0.113.9, evil"}}, "10.0.0.1"},
      {"10.0.0.1", {}, "10.0.0.1"},
      {"10.0.0.2", {{"X-Forwarded-For", "203.0.113.9"}}, "10.0.0.2"},
      {"0:0:0:0:0:0:0:1", {{"X-Forwarded-For", " 2001:db8:0:0::1 "}}, "2001:db8::1"},
  };
  for (const auto& c : cases) {
    server::HttpRequest request;
    request.headers = c.headers;
    EXPECT_EQ(clients.of(c.peer, request), c.client) << c.peer;
  }
}

}  // namespace
}  // namespace tavemo::test
