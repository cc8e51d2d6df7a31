/*
 * Sends broken or ambiguous HTTP requests over raw connections, each followed on the same
 * connection by two well-formed requests for a picture. The server must give exactly one answer,
 * say that it closes, and then close, so that no leftover byte is taken for a new request. The
 * answers on the wire, the picture's fetch count and the server log are checked in turn. The cases
 * share one server, and the last step fetches the picture normally to show that it still serves.
 */
#include <string>

#include "tests/server/RawConnection.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

// A request the server must serve if it ever read past the bytes before it.
constexpr const char* kSmuggledPath = "/mobile/60/2_60.jpg";

class MalformedRequestTest : public ServerFixture {
 protected:
  // The signature and the user's secret are valid, so a refusal of an upload case comes from its
  // framing or size and not from the sign-in. It is called once, and all upload cases reuse the
  // same target.
  std::string signedUpload() {
    const std::string uid = addAccount("chunks@example.com", "CHUNKSECRET1");
    HiRequest r = request("tavemo.userinfo.upload");
    r.setUid(uid);
    r.setUsecret("CHUNKSECRET1");
    r.makeURL();
    return target(r.url());
  }
};

TEST_F(MalformedRequestTest, AreRefusedOnceAndNothingAfterThemIsReadAsAnotherRequest) {
  // The head is left open, without its blank line, so that each case can add its own length and
  // coding fields. The chunked variant closes it, and its cases add only body bytes.
  const std::string upload = "POST " + signedUpload() +
                             " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n";
  const std::string chunked = upload + "Transfer-Encoding: chunked\r\n\r\n";
  std::string manyFields = "GET /mobile/60/1_60.jpg HTTP/1.1\r\n";
  for (int i = 0; i < 150; ++i) manyFields += "X-Field-" + std::to_string(i) + ": a\r\n";
  // Refusals of a chunked or oversized body come as the endpoint's own packet, with status 200 and
  // a message; faults in the head get a plain 400 or 431. Chunk sizes are hexadecimal, so 200000
  // announces 2,097,152 bytes. In "3\r\nabcXYZ" the XYZ stands where the line end belongs. The two
  // strings containing NUL bytes give their lengths, 46 and 11, since they would otherwise stop at
  // the first NUL. The GET with a body is served, but its connection still has to close.
  struct Case {
    const char* what;
    std::string bytes;
    const char* status;  // the one answer's status line
    const char* says;    // and what its body says, when it matters
  } cases[] = {
      {"a broken chunk size", chunked + "zz\r\nabc\r\n0\r\n\r\n", "HTTP/1.1 200 OK", "请求格式错误"},
      {"a chunk size that overflows", chunked + "ffffffffffffffffffff\r\n", "HTTP/1.1 200 OK", "请求格式错误"},
      {"a chunk without its line end", chunked + "3\r\nabcXYZ", "HTTP/1.1 200 OK", "请求格式错误"},
      {"a chunk past the body's bound", chunked + "200000\r\ntodolist=", "HTTP/1.1 200 OK", "上传的内容太多"},
      {"a length past the body's bound", upload + "Content-Length: 2000000\r\n\r\ntodolist=", "HTTP/1.1 200 OK",
       "上传的内容太多"},
      {"a coding other than chunked", upload + "Transfer-Encoding: gzip\r\n\r\n", "HTTP/1.1 400", nullptr},
      {"chunked twice", upload + "Transfer-Encoding: chunked, chunked\r\n\r\n", "HTTP/1.1 400", nullptr},
      {"chunked, then another coding", upload + "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n\r\n",
       "HTTP/1.1 400", nullptr},
      {"a length and chunks", upload + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 400",
       nullptr},
      {"two lengths", upload + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nabcdef", "HTTP/1.1 400", nullptr},
      {"a length that is no number", upload + "Content-Length: +5\r\n\r\nabcde", "HTTP/1.1 400", nullptr},
      {"a head past its bound", "GET /mobile/60/1_60.jpg HTTP/1.1\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n",
       "HTTP/1.1 431", nullptr},
      {"too many fields", manyFields + "\r\n", "HTTP/1.1 431", nullptr},
      {"bare line feeds", "GET /mobile/60/1_60.jpg HTTP/1.1\nHost: x\n\n", "HTTP/1.1 400", nullptr},
      {"a space before the colon", "GET /mobile/60/1_60.jpg HTTP/1.1\r\nHost : x\r\n\r\n", "HTTP/1.1 400", nullptr},
      {"a NUL in a value", std::string("GET /mobile/60/1_60.jpg HTTP/1.1\r\nX-A: a\0b\r\n\r\n", 46), "HTTP/1.1 400",
       nullptr},
      {"another protocol's preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", "HTTP/1.1 400", nullptr},
      {"a TLS hello", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + "\r\n\r\n", "HTTP/1.1 400",
       nullptr},
      {"a body on a GET", "GET /mobile/60/1_60.jpg HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789",
       "HTTP/1.1 200 OK", nullptr},
  };
  const std::string smuggled = std::string("GET ") + kSmuggledPath + " HTTP/1.1\r\nHost: x\r\n\r\n";
  for (const auto& c : cases) {
    RawConnection connection(server->port());
    ASSERT_TRUE(connection.connected()) << c.what;
    // Everything goes out in one send, so the extra requests may already be waiting when the first
    // one is refused.
    ASSERT_TRUE(connection.send(c.bytes + smuggled + smuggled)) << c.what;
    bool closed = false;
    const std::string got = connection.untilClosed(closed);
    EXPECT_TRUE(closed) << c.what;
    EXPECT_TRUE(got.starts_with(c.status)) << c.what << ": " << got.substr(0, 200);
    std::size_t answers = 0;
    // Each status line starts with this text, so counting it counts the answers.
    for (auto at = got.find("HTTP/1.1 "); at != std::string::npos; at = got.find("HTTP/1.1 ", at + 1)) ++answers;
    EXPECT_EQ(answers, 1u) << c.what << ": " << got;
    EXPECT_NE(got.find("Connection: close"), std::string::npos) << c.what;
    if (c.says) {
      EXPECT_NE(got.find(c.says), std::string::npos) << c.what << ": " << got;
    }
  }
  // Nothing after a refusal was served or logged.
  EXPECT_EQ(server->fileFetchCount(kSmuggledPath), 0u);
  // Without the flush, a line still waiting to be written would go unnoticed by the search below.
  server->flushLog();
  EXPECT_EQ(readFile(env.root() / "server" / "server.log").find(kSmuggledPath), std::string::npos);
  // A well-formed request after all of them is served.
  EXPECT_EQ(client->Get(kSmuggledPath)->status, 200);
  // The count now moves to 1, which proves that the zero above came from a counter that works.
  EXPECT_EQ(server->fileFetchCount(kSmuggledPath), 1u);
}

}  // namespace
}  // namespace tavemo::test
