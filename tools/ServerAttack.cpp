// Hostile clients against a tavemo-server of the tool's own (a child process on loopback), one
// kind of attack a run, bounded in time and connections, while a normal client sends signed
// requests from another address. Prints the normal client's latency, what became of the
// attacking connections and the server's memory, one "name: value" a line.
//
//   tavemo-server-attack --mode MODE [--connections N] [--seconds S] [--interval S] [--sources K]
//                        [--drain S] [--request-seconds S] [--handshake-seconds S]
//                        [--per-address N] [--server BIN]
//
// Modes:
//   header-flood  header fields at full speed, reconnecting when cut
//   long-line     one header line that never ends, at full speed, reconnecting when cut
//   slow-body     posts to the reset page, one body byte each interval
//   slow-upload   signed upload posts, one body byte each interval
//   slow-header   a request head one byte each interval, reconnecting when cut
//   silent-tls    TLS connections that never say hello (the server gets a certificate), reconnecting
//   chunked       a signed upload whose chunked body passes the bound, then plain GETs in the same bytes
//
// The attack runs S seconds; then no connection is made again and each open one keeps on as
// it was until the server closes it, for at most --drain seconds. Attackers connect from
// 127.0.0.1 (with --sources K, from K addresses 127.0.1.x), the normal client from 127.0.0.2.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/Json.h"
#include "common/TextConventions.h"
#include "net/HiRequest.h"
#include "net/Settings.h"

namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;
using namespace asio::experimental::awaitable_operators;

const char* const kModes[] = {"header-flood", "long-line", "slow-body", "slow-upload",
                              "slow-header", "silent-tls", "chunked"};
constexpr std::size_t kBodyBound = 1024 * 1024;  // the server's bound for an upload
constexpr const char* kSmuggledPath = "/mobile/60/1_60.jpg";

struct Config {
  std::string mode;
  int connections = 0;  // 0: the mode's own
  double seconds = 10;
  double interval = 1.5;
  int sources = 1;
  double drain = 0;  // 0: from the server's deadlines
  int requestSeconds = 0, handshakeSeconds = 0, perAddress = 0;  // 0: the server's defaults
  std::string server = TAVEMO_SERVER_BINARY;
};

int defaultConnections(const std::string& mode) {
  static const std::map<std::string, int> counts = {{"header-flood", 6}, {"long-line", 1},  {"slow-body", 600},
                                                    {"slow-upload", 600}, {"slow-header", 2000}, {"silent-tls", 700},
                                                    {"chunked", 1}};
  return counts.at(mode);
}

// The server as a child process, with a data folder and settings of the run's own.
struct Server {
  pid_t pid = -1;
  fs::path data;
  std::string base;  // "http://127.0.0.1:<port>"
  tavemo::Settings client;
  std::string uid, usecret;  // the account the uploads are signed with

  bool start(const Config& config, const fs::path& folder) {
    data = folder / "data";
    fs::create_directories(data);
    tavemo::Json settings = tavemo::Json::object();
    if (config.requestSeconds) settings["requestSeconds"] = config.requestSeconds;
    if (config.handshakeSeconds) settings["handshakeSeconds"] = config.handshakeSeconds;
    if (config.perAddress) settings["connectionsPerAddress"] = config.perAddress;
    std::ofstream(data / "settings.json") << settings.dump() << "\n";
    std::vector<std::string> argv = {config.server, "--port", "0", "--data", data.string(), "--quiet"};
    if (config.mode == "silent-tls") {
      const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" +
                                  (folder / "key.pem").string() + "' -out '" + (folder / "cert.pem").string() +
                                  "' -days 1 -subj /CN=127.0.0.1 >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0) return false;
      argv.insert(argv.end(), {"--cert", (folder / "cert.pem").string(), "--key", (folder / "key.pem").string()});
    }
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid = ::fork();
    if (pid == 0) {
      // The server goes with the tool, however the tool ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) return false;
    FILE* out = ::fdopen(fds[0], "r");
    char line[512] = {};
    bool listening = std::fgets(line, sizeof line, out) != nullptr;
    std::fclose(out);
    std::string text = listening ? tavemo::trim(line) : std::string();
    const std::string lead = "listening on ";
    if (!text.starts_with(lead)) return false;
    base = text.substr(lead.size());
    std::string error;
    client.deviceId = "ATTACK-TOOL";
    client.client = "Linux,6.1";
    return tavemo::Settings::readFile(data / "client-settings.json", client, &error);
  }

  int port() const { return std::atoi(base.substr(base.rfind(':') + 1).c_str()); }

  long kilobytes(const char* field) const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.starts_with(field)) return std::atol(line.c_str() + std::strlen(field));
    return -1;
  }

  ~Server() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
};

// A signed request's path and query, signed now; with the run's account when it has one.
std::string signedTarget(const Server& server, const std::string& method,
                         const std::map<std::string, std::string>& parameters = {{"appVersion", "0.9"}}) {
  tavemo::HiRequest r(server.client);
  r.setMethod(method);
  for (const auto& [key, value] : parameters) r.setParameterForKey(key, value);
  if (!server.uid.empty()) {
    r.setUid(server.uid);
    r.setUsecret(server.usecret);
  }
  r.makeURL();
  return r.url().substr(server.client.requestEndpoint.size());
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Attack {
  Config config;
  Server& server;
  tcp::endpoint target;
  Clock::time_point attackEnd, drainEnd;
  std::atomic<long> opened{0}, connectFailures{0}, closedByServer{0}, leftOpen{0}, answers{0};
  std::atomic<long> mostAnswersOnOne{0}, smuggledAnswers{0};

  bool attacking() const { return Clock::now() < attackEnd; }

  asio::ip::address source(int index) const {
    if (config.sources <= 1) return asio::ip::make_address("127.0.0.1");
    return asio::ip::make_address("127.0.1." + std::to_string(1 + index % config.sources));
  }

  // Reads what the server sends for up to `wait`; true once it has closed the connection.
  awaitable<bool> closedWithin(tcp::socket& socket, Clock::duration wait, std::string* seen = nullptr) {
    asio::steady_timer timer(socket.get_executor());
    timer.expires_after(wait);
    for (;;) {
      char piece[4096];
      error_code readError, timerError;
      auto which = co_await (socket.async_read_some(asio::buffer(piece), asio::redirect_error(use_awaitable, readError)) ||
                             timer.async_wait(asio::redirect_error(use_awaitable, timerError)));
      if (which.index() == 1) co_return false;
      if (readError) co_return true;
      if (seen) seen->append(piece, std::get<0>(which));
    }
  }

  // Sends `head`, then one byte of `drip` each interval, until the server closes.
  awaitable<bool> trickle(tcp::socket& socket, const std::string& head, const std::string& drip) {
    error_code ec;
    co_await asio::async_write(socket, asio::buffer(head), asio::redirect_error(use_awaitable, ec));
    for (std::size_t i = 0; !ec && Clock::now() < drainEnd; ++i) {
      const auto wait = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(config.interval));
      if (co_await closedWithin(socket, wait)) co_return true;
      co_await asio::async_write(socket, asio::buffer(&drip[i % drip.size()], 1), asio::redirect_error(use_awaitable, ec));
    }
    co_return static_cast<bool>(ec);
  }

  // Sends `head`, then `piece` again and again as fast as the server takes it, until it closes.
  awaitable<bool> flood(tcp::socket& socket, const std::string& head, const std::string& piece) {
    error_code ec;
    co_await asio::async_write(socket, asio::buffer(head), asio::redirect_error(use_awaitable, ec));
    while (!ec && Clock::now() < drainEnd)
      co_await asio::async_write(socket, asio::buffer(piece), asio::redirect_error(use_awaitable, ec));
    co_return static_cast<bool>(ec);
  }

  awaitable<bool> chunked(tcp::socket& socket) {
    std::string bytes = "POST " + signedTarget(server, "tavemo.userinfo.upload") +
                        " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                        "Transfer-Encoding: chunked\r\n\r\n";
    // Whole chunks up to the bound, one past it, then requests of their own.
    const std::size_t chunk = 64 * 1024;
    for (std::size_t sent = 0; sent < kBodyBound; sent += chunk) {
      char size[16];
      std::snprintf(size, sizeof size, "%zx\r\n", chunk);
      bytes += size + (sent == 0 ? "todolist=" + std::string(chunk - 9, 'a') : std::string(chunk, 'a')) + "\r\n";
    }
    bytes += "400\r\n" + std::string(1024, 'b') + "\r\n";
    for (int i = 0; i < 50; ++i) bytes += std::string("GET ") + kSmuggledPath + " HTTP/1.1\r\nHost: x\r\n\r\n";
    std::string seen;
    error_code ec;
    const auto wait = drainEnd - Clock::now();
    auto [closed, written] = co_await (closedWithin(socket, wait, &seen) &&
                                       asio::async_write(socket, asio::buffer(bytes), asio::redirect_error(use_awaitable, ec)));
    (void)written;
    const long got = static_cast<long>(count(seen, "HTTP/1.1 "));
    answers += got;
    smuggledAnswers += static_cast<long>(count(seen, "image/jpeg"));
    long most = mostAnswersOnOne;
    while (got > most && !mostAnswersOnOne.compare_exchange_weak(most, got)) {
    }
    co_return closed;
  }

  // What each mode sends first, and then again and again (flooding) or a byte at a time.
  struct Script {
    std::string head;
    std::string then;
  };
  Script script() const {
    const std::string form = " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    const std::string& mode = config.mode;
    if (mode == "header-flood") {
      std::string lines;
      while (lines.size() < 16 * 1024) lines += "X-Flood: aaaaaaaaaaaaaaaa\r\n";
      return {"GET /request/ HTTP/1.1\r\n", lines};
    }
    if (mode == "long-line") return {"GET /request/ HTTP/1.1\r\nX-Long: ", std::string(16 * 1024, 'a')};
    if (mode == "slow-body") return {"POST /user/reset" + form + "Content-Length: 4000\r\n\r\ntoken=", "abcdef"};
    if (mode == "slow-upload")
      return {"POST " + signedTarget(server, "tavemo.userinfo.upload") + form +
                  "Content-Length: 100000\r\n\r\ntodolist=",
              "abcdef"};
    if (mode == "slow-header") return {"GET /request/?a", "bcdefgh"};
    return {};
  }

  // GCC 12 mishandles temporaries inside co_await expressions: every operand below is named.
  awaitable<bool> attackOn(tcp::socket& socket) {
    const std::string& mode = config.mode;
    const Script sent = script();
    bool closed = false;
    if (mode == "header-flood" || mode == "long-line") closed = co_await flood(socket, sent.head, sent.then);
    else if (mode == "silent-tls") closed = co_await closedWithin(socket, drainEnd - Clock::now());
    else if (mode == "chunked") closed = co_await chunked(socket);
    else closed = co_await trickle(socket, sent.head, sent.then);
    co_return closed;
  }

  awaitable<void> attacker(int index) {
    auto executor = co_await asio::this_coro::executor;
    do {
      tcp::socket socket(executor);
      error_code ec;
      socket.open(tcp::v4(), ec);
      if (!ec) socket.bind(tcp::endpoint(source(index), 0), ec);
      if (!ec) co_await socket.async_connect(target, asio::redirect_error(use_awaitable, ec));
      if (ec) {
        ++connectFailures;
        asio::steady_timer pause(executor, std::chrono::milliseconds(10));
        co_await pause.async_wait(asio::redirect_error(use_awaitable, ec));
        continue;
      }
      ++opened;
      if (co_await attackOn(socket)) ++closedByServer;
      else ++leftOpen;
    } while (attacking() && config.mode != "chunked");
  }
};

// A normal client on a keep-alive connection of its own: a signed request every 5 ms, each
// latency from sending to the whole answer.
struct NormalClient {
  std::vector<double> latencies;  // ms
  long errors = 0;

  // Sends `request` and reads its answer; the answer's body, or nothing.
  template <class Stream>
  static awaitable<std::optional<std::string>> exchange(Stream& stream, const std::string& request) {
    error_code ec;
    co_await asio::async_write(stream, asio::buffer(request), asio::redirect_error(use_awaitable, ec));
    std::string text;
    char piece[8192];
    while (!ec) {
      auto head = text.find("\r\n\r\n");
      if (head != std::string::npos) {
        auto at = text.find("Content-Length: ");
        std::size_t length = at == std::string::npos ? 0 : std::stoul(text.substr(at + 16));
        if (text.size() >= head + 4 + length) co_return text.substr(head + 4, length);
      }
      std::size_t n = co_await stream.async_read_some(asio::buffer(piece), asio::redirect_error(use_awaitable, ec));
      text.append(piece, n);
    }
    co_return std::nullopt;
  }

  static bool succeeded(const std::optional<std::string>& body) {
    return body && body->find("\"status\":\"success\"") != std::string::npos;
  }

  awaitable<void> run(const Server& server, bool tls, Clock::time_point until) {
    auto executor = co_await asio::this_coro::executor;
    asio::ssl::context context(asio::ssl::context::tls_client);
    context.set_verify_mode(asio::ssl::verify_none);
    const tcp::endpoint target(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port()));
    while (Clock::now() < until) {
      tcp::socket socket(executor);
      error_code ec;
      socket.open(tcp::v4(), ec);
      if (!ec) socket.bind(tcp::endpoint(asio::ip::make_address("127.0.0.2"), 0), ec);
      if (!ec) co_await socket.async_connect(target, asio::redirect_error(use_awaitable, ec));
      asio::ssl::stream<tcp::socket&> secure(socket, context);
      if (!ec && tls) co_await secure.async_handshake(asio::ssl::stream_base::client, asio::redirect_error(use_awaitable, ec));
      for (auto due = Clock::now(); !ec && Clock::now() < until;) {
        due += std::chrono::milliseconds(5);
        asio::steady_timer pace(executor, due);
        co_await pace.async_wait(asio::redirect_error(use_awaitable, ec));
        const std::string request =
            "GET " + signedTarget(server, "tavemo.kx.vercom") + " HTTP/1.1\r\nHost: x\r\n\r\n";
        const auto sent = Clock::now();
        asio::steady_timer limit(executor, std::chrono::seconds(10));
        awaitable<std::optional<std::string>> answered = tls ? exchange(secure, request) : exchange(socket, request);
        auto outcome = co_await (std::move(answered) || limit.async_wait(asio::redirect_error(use_awaitable, ec)));
        if (outcome.index() == 0 && succeeded(std::get<0>(outcome))) {
          latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        } else {
          ++errors;
          break;  // a new connection
        }
      }
    }
  }
};

// Registers the run's account, whose uid and access secret then sign the uploads.
awaitable<void> registerAccount(Server& server, bool tls) {
  auto executor = co_await asio::this_coro::executor;
  asio::ssl::context context(asio::ssl::context::tls_client);
  context.set_verify_mode(asio::ssl::verify_none);
  tcp::socket socket(executor);
  error_code ec;
  co_await socket.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port())),
                                asio::redirect_error(use_awaitable, ec));
  asio::ssl::stream<tcp::socket&> secure(socket, context);
  if (!ec && tls) co_await secure.async_handshake(asio::ssl::stream_base::client, asio::redirect_error(use_awaitable, ec));
  if (ec) co_return;
  const std::string request =
      "GET " + signedTarget(server, "tavemo.kx.register", {{"email", "attack@example.com"}, {"password", "attack-123"}}) +
      " HTTP/1.1\r\nHost: x\r\n\r\n";
  awaitable<std::optional<std::string>> answered =
      tls ? NormalClient::exchange(secure, request) : NormalClient::exchange(socket, request);
  const std::optional<std::string> body = co_await std::move(answered);
  auto packet = body ? tavemo::parseJson(*body) : std::nullopt;
  if (!packet) co_return;
  const tavemo::Json& user = (*packet)["data"]["user"];
  server.uid = tavemo::stringForKey(user, "uid");
  server.usecret = tavemo::stringForKey(user, "usecret");
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5))];
}

int usage() {
  std::fprintf(stderr,
               "usage: tavemo-server-attack --mode MODE [--connections N] [--seconds S] [--interval S] [--sources K]\n"
               "                            [--drain S] [--request-seconds S] [--handshake-seconds S] [--per-address N]\n"
               "                            [--server BIN]\n"
               "modes: header-flood long-line slow-body slow-upload slow-header silent-tls chunked\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Config config;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const char* value = argv[i + 1];
    if (flag == "--mode") config.mode = value;
    else if (flag == "--connections") config.connections = std::atoi(value);
    else if (flag == "--seconds") config.seconds = std::atof(value);
    else if (flag == "--interval") config.interval = std::atof(value);
    else if (flag == "--sources") config.sources = std::atoi(value);
    else if (flag == "--drain") config.drain = std::atof(value);
    else if (flag == "--request-seconds") config.requestSeconds = std::atoi(value);
    else if (flag == "--handshake-seconds") config.handshakeSeconds = std::atoi(value);
    else if (flag == "--per-address") config.perAddress = std::atoi(value);
    else if (flag == "--server") config.server = value;
    else return usage();
  }
  if (argc % 2 == 0 || std::find(std::begin(kModes), std::end(kModes), config.mode) == std::end(kModes)) return usage();
  if (config.connections <= 0) config.connections = defaultConnections(config.mode);
  const bool sound = config.connections <= 20000 && config.seconds > 0 && config.seconds <= 600 &&
                     config.interval > 0 && config.sources >= 1 && config.sources <= 250 && config.drain >= 0;
  if (!sound) return usage();
  // Every connection needs a descriptor, here and in the server (which inherits the limit).
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  std::signal(SIGPIPE, SIG_IGN);

  const fs::path folder = fs::temp_directory_path() / ("tavemo-attack-" + std::to_string(::getpid()));
  Server server;
  if (!server.start(config, folder)) {
    std::fprintf(stderr, "tavemo-server-attack: the server %s did not start\n", config.server.c_str());
    return 1;
  }
  const bool tls = config.mode == "silent-tls";
  const int requestSeconds = config.requestSeconds ? config.requestSeconds : 30;
  const int handshakeSeconds = config.handshakeSeconds ? config.handshakeSeconds : 10;
  if (config.drain == 0) config.drain = std::max(requestSeconds, handshakeSeconds) * 2 + 5;

  // An account for the uploads; then a warm-up with the normal client alone, and the
  // server's memory at rest.
  {
    asio::io_context io;
    asio::co_spawn(io, registerAccount(server, tls), asio::detached);
    io.run();
  }
  if (server.uid.empty()) {
    std::fprintf(stderr, "tavemo-server-attack: the server made no account\n");
    return 1;
  }
  {
    asio::io_context io;
    NormalClient warm;
    asio::co_spawn(io, warm.run(server, tls, Clock::now() + std::chrono::seconds(1)), asio::detached);
    io.run();
  }
  const long idleKb = server.kilobytes("VmRSS:");

  Attack attack{config, server, tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port()))};
  const auto started = Clock::now();
  attack.attackEnd = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(config.seconds));
  attack.drainEnd = attack.attackEnd + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(config.drain));

  std::atomic<bool> done{false};
  long peakKb = idleKb;
  std::thread sampler([&] {
    while (!done) {
      peakKb = std::max(peakKb, server.kilobytes("VmRSS:"));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  NormalClient normal;
  std::thread normalThread([&] {
    asio::io_context io;
    asio::co_spawn(io, normal.run(server, tls, attack.attackEnd), asio::detached);
    io.run();
  });
  asio::io_context io;
  for (int i = 0; i < config.connections; ++i) asio::co_spawn(io, attack.attacker(i), asio::detached);
  io.run();
  normalThread.join();
  const double drained = std::chrono::duration<double>(Clock::now() - attack.attackEnd).count();
  done = true;
  sampler.join();

  // What the server logged for the GETs that rode inside an upload's body.
  std::size_t smuggledLogged = 0;
  {
    ::kill(server.pid, SIGTERM);
    int status = 0;
    ::waitpid(server.pid, &status, 0);
    server.pid = -1;
    std::ifstream log(server.data / "server.log");
    std::string line;
    while (std::getline(log, line)) smuggledLogged += line.find(kSmuggledPath) != std::string::npos;
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);

  std::printf("mode: %s\n", config.mode.c_str());
  std::printf("attack seconds: %.1f\n", config.seconds);
  std::printf("attack connections at once: %d\n", config.connections);
  std::printf("attack connections made: %ld\n", attack.opened.load());
  std::printf("attack connects failed: %ld\n", attack.connectFailures.load());
  std::printf("attack closed by server: %ld\n", attack.closedByServer.load());
  std::printf("attack left open: %ld\n", attack.leftOpen.load());
  std::printf("seconds until the last was closed: %.1f\n", drained);
  if (config.mode == "chunked") {
    std::printf("answers: %ld\n", attack.answers.load());
    std::printf("most answers on one connection: %ld\n", attack.mostAnswersOnOne.load());
    std::printf("smuggled answers: %ld\n", attack.smuggledAnswers.load());
    std::printf("smuggled logged: %zu\n", smuggledLogged);
  }
  std::printf("server rss idle kB: %ld\n", idleKb);
  std::printf("server rss peak kB: %ld\n", peakKb);
  std::printf("server rss above idle kB: %ld\n", peakKb - idleKb);
  std::printf("normal requests: %zu\n", normal.latencies.size());
  std::printf("normal errors: %ld\n", normal.errors);
  std::printf("normal p50 ms: %.3f\n", percentile(normal.latencies, 0.50));
  std::printf("normal p99 ms: %.3f\n", percentile(normal.latencies, 0.99));
  return 0;
}
