/*
 * Checks that the HTTP client gives up on a response body once it passes the limit for its kind,
 * whether the bytes come plain, compressed, chunked or after a redirect. A loopback server makes
 * the bodies on demand and counts how much of the longest one it managed to write, which shows
 * when the client stopped reading. The limits are tried once through callbacks and once through
 * synchronous downloads, where the target folder must end up empty.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>

#include "platform/http/BodyLimits.h"
#include "tests/platform/http/HttpTestFixture.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;
using platform::http::BodyKind;
using platform::http::BodyLimits;
using platform::http::Error;
using platform::http::Request;

// 1 MiB, or 1,048,576 bytes. The fixture allows this much for Json and twice as much for Picture.
constexpr std::size_t kLimit = 1u << 20;

// Size must be a non-zero multiple of 1 MiB: the loop takes off one whole block per round and
// finishes the stream only when exactly one block is left. For 64 MiB it runs 64 times over the
// same block of zeros.
std::string gzipOfZeros(std::size_t size) {
  z_stream z{};
  // Adding 16 to the window bits of 15 makes zlib write a gzip wrapper, which matches the
  // Content-Encoding the server announces.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  const std::string zeros(1 << 20, '\0');
  std::string out(1 << 20, '\0');  // zeros shrink a thousandfold
  // Set once, since deflate moves next_out forward itself; only the input is refilled in the loop.
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  for (std::size_t left = size; left > 0; left -= zeros.size()) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(zeros.size());
    deflate(&z, left == zeros.size() ? Z_FINISH : Z_NO_FLUSH);
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Bodies of a given size, a gzip bomb, a body that does not end, and redirects.
class HostileServer : public LoopbackServer {
 public:
  static constexpr std::size_t kBombSize = 64u << 20;
  static constexpr std::size_t kEndlessSize = 256u << 20;  // where it gives up, so that a client without limits ends

  HostileServer() {
    httplib::Server& r = routes();
    r.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "application/octet-stream");
    });
    r.Get("/to", [](const httplib::Request& req, httplib::Response& res) { res.set_redirect(req.get_param_value("url")); });
    r.Get("/gzip-bomb", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(bomb_, "application/octet-stream");
    });
    r.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        if (offset >= kEndlessSize) {
          sink.done();
          return true;
        }
        static const std::string chunk(64 * 1024, 'e');
        // The write fails once the client has hung up, and returning false ends the response.
        // Counting after the write keeps refused chunks out of the total.
        if (!sink.write(chunk.data(), chunk.size())) return false;
        endlessSent_ += chunk.size();
        return true;
      });
    });
    // Started last, so that the routes are in place before a request can arrive.
    start();
  }
  // Stopped here, while bomb_ and endlessSent_ still exist, because the handlers reach them
  // through this.
  ~HostileServer() override { stop(); }

  std::size_t bombBytes() const { return bomb_.size(); }
  std::size_t endlessSent() const { return endlessSent_; }

 private:
  const std::string bomb_ = gzipOfZeros(kBombSize);
  std::atomic<std::size_t> endlessSent_{0};
};

class BodyLimitTest : public HttpTest {
 protected:
  BodyLimitTest() {
    BodyLimits limits;
    limits.json = kLimit;
    limits.picture = 2 * kLimit;
    client.setBodyLimits(limits);
  }
  std::string bytes(std::size_t n) const { return hostile.url("/bytes/" + std::to_string(n)); }
  HostileServer hostile;
};

TEST_F(BodyLimitTest, ABodyPastItsKindsLimitIsRefusedAndNothingOfItDelivered) {
  struct Case {
    const char* what;
    std::string url;
    BodyKind kind;
    std::size_t delivered;  // the body's size when it passes; 0: refused
  };
  // The limit itself is allowed: 1,048,576 bytes pass as Json and 1,048,577 do not, though they
  // pass as Picture.
  const std::vector<Case> cases = {
      {"exactly the limit", bytes(kLimit), BodyKind::Json, kLimit},
      {"one byte past it", bytes(kLimit + 1), BodyKind::Json, 0},
      {"within a picture's larger limit", bytes(kLimit + 1), BodyKind::Picture, kLimit + 1},
      {"past the picture limit", bytes(2 * kLimit + 1), BodyKind::Picture, 0},
      {"64 KB of gzip inflating to 64 MB", hostile.url("/gzip-bomb"), BodyKind::Json, 0},
      {"a body that does not end", hostile.url("/endless"), BodyKind::Picture, 0},
      {"past the limit after a redirect", hostile.url("/to?url=/bytes/" + std::to_string(kLimit + 1)),
       BodyKind::Json, 0},
  };
  // Keeps the bomb case honest: its compressed form is far below the 1 MiB limit, so only the
  // inflated size can cause the refusal.
  ASSERT_LT(hostile.bombBytes(), 128u << 10);
  for (const auto& c : cases) {
    auto rec = Recorder::make();
    client.get(Request(c.url, c.kind), rec->callbacks());
    ASSERT_TRUE(waitFor([&] { return rec->calls() == 1; })) << c.what;
    if (c.delivered) {
      ASSERT_EQ(rec->finished.size(), 1u) << c.what << ": " << (rec->failed.empty() ? "" : rec->failed[0].message);
      EXPECT_EQ(rec->finished[0].body.size(), c.delivered) << c.what;
      continue;
    }
    ASSERT_EQ(rec->failed.size(), 1u) << c.what << ": delivered " << rec->finished[0].body.size() << " bytes";
    EXPECT_EQ(rec->failed[0].kind, Error::Kind::Refused) << c.what << ": " << rec->failed[0].message;
    EXPECT_NE(rec->failed[0].message.find("larger than its limit"), std::string::npos) << rec->failed[0].message;
  }
  // The client hung up at the limit: the server wrote no more than that and what the sockets hold.
  EXPECT_LT(hostile.endlessSent(), 32u << 20);
}

TEST_F(BodyLimitTest, ADownloadPastItsLimitLeavesNoFileBehind) {
  const fs::path target = app.root() / "pictures" / "bomb.png";
  fs::create_directories(target.parent_path());
  for (const char* path : {"/gzip-bomb", "/endless"}) {
    Request r(hostile.url(path), BodyKind::Picture);
    r.downloadPath = target;
    auto outcome = client.getSync(r);
    ASSERT_FALSE(outcome.ok()) << path;
    EXPECT_EQ(outcome.error->kind, Error::Kind::Refused) << path << ": " << outcome.error->message;
    // Looking at the whole folder catches a leftover temporary file without knowing its name.
    EXPECT_TRUE(fs::is_empty(target.parent_path())) << path << ": nothing under the name or a temporary one";
  }
}

}  // namespace
}  // namespace tavemo::test
