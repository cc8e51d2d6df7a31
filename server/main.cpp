// tavemo-server --data DIR [--port P] [--host H] [--content DIR] [--cert PEM --key PEM]
//               [--database CONNINFO] [--io-threads N] [--handler-threads N] [--trusted-proxy ADDR]…
//               [--quiet]
// --database: a PostgreSQL connection string; without it the data folder's SQLite file.
// The threads and proxies, and the front end's other limits, are settings.json keys too.
// Without --port and --host it listens where the app built with it calls by default.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/TextConventions.h"
#include "protocol/BuildDefaults.h"
#include "server/LocalServer.h"
#include "server/http/ClientAddress.h"

namespace {

// Returns the exit status for a bad command line, so callers can write "return usage()". It is 2,
// which scripts can tell from 1, a server that failed to start.
int usage() {
  std::fprintf(stderr, "usage: tavemo-server --data DIR [--port P] [--host H] [--content DIR] [--cert PEM --key PEM]\n"
                       "         [--database CONNINFO] [--io-threads N] [--handler-threads N] [--trusted-proxy ADDR]...\n"
                       "         [--quiet]\n"
                       "  --cert and --key: serve HTTPS with this certificate and private key\n"
                       "  --database: keep the data in this PostgreSQL database (a libpq connection string)\n"
                       "  --io-threads, --handler-threads: threads for connections and for the endpoint work\n"
                       "  --trusted-proxy: a proxy in front of the server whose X-Forwarded-For names the client\n"
                       "  default address %s:%d; --port 0 picks a free port; the address is printed once the server listens\n",
               tavemo::BuildDefaults::serverHost().c_str(), tavemo::BuildDefaults::serverPort());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tavemo::server::LocalServer::Options options;
  options.host = tavemo::BuildDefaults::serverHost();
  options.port = tavemo::BuildDefaults::serverPort();
  options.logToStderr = true;
  // Zero means the option was not given; the parser below accepts only 1 to 1024, so a given value
  // can never be mistaken for it.
  int ioThreads = 0, handlerThreads = 0;
  std::vector<std::string> proxies;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option that needs a value but comes last matches no branch below and ends in usage().
    // Each branch that takes a value advances i past it, so the value is not read as an option.
    bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      auto port = tavemo::parseInteger(argv[++i]);
      if (!port || *port < 0 || *port > 65535) return usage();
      options.port = static_cast<int>(*port);
    } else if (arg == "--data" && hasValue) {
      options.dataDir = argv[++i];
    } else if (arg == "--content" && hasValue) {
      options.contentDir = argv[++i];
    } else if (arg == "--host" && hasValue) {
      options.host = argv[++i];
    } else if (arg == "--database" && hasValue) {
      options.database = argv[++i];
    } else if (arg == "--cert" && hasValue) {
      options.certFile = argv[++i];
    } else if (arg == "--key" && hasValue) {
      options.keyFile = argv[++i];
    } else if ((arg == "--io-threads" || arg == "--handler-threads") && hasValue) {
      auto threads = tavemo::parseInteger(argv[++i]);
      if (!threads || *threads < 1 || *threads > 1024) return usage();
      (arg == "--io-threads" ? ioThreads : handlerThreads) = static_cast<int>(*threads);
    } else if (arg == "--trusted-proxy" && hasValue) {
      auto address = tavemo::server::ClientAddress::normalized(argv[++i]);
      if (!address) return usage();
      proxies.push_back(*address);
    } else if (arg == "--quiet") {
      options.logToStderr = false;
    } else {
      return usage();
    }
  }
  if (options.dataDir.empty()) return usage();
  // Only what the command line gave overwrites the limits passed in; everything else keeps its
  // value. One or more proxies replace the whole list rather than adding to it. The values are
  // captured by copy, so the callback does not depend on main's local variables.
  options.frontEndLimits = [=](tavemo::server::FrontEndLimits& limits) {
    if (ioThreads) limits.ioThreads = ioThreads;
    if (handlerThreads) limits.handlerThreads = handlerThreads;
    if (!proxies.empty()) limits.trustedProxies = proxies;
  };

  // Signals are taken by sigwait below, not by whichever server thread they hit.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before the server starts: new threads inherit the signal mask of their creator. A
  // thread started earlier could still receive SIGINT or SIGTERM, whose default action ends the
  // process without server.stop().
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  tavemo::server::LocalServer server(options);
  std::string error;
  if (!server.start(error)) {
    std::fprintf(stderr, "tavemo-server: %s\n", error.c_str());
    return 1;
  }
  std::printf("listening on %s\n", server.baseUrl().c_str());
  // Standard output is usually fully buffered when it goes to a pipe or file. Without the flush, a
  // program that started the server with port 0 could wait forever for the line naming the chosen
  // port.
  std::fflush(stdout);

  int received = 0;
  // Blocks until a stop signal comes. One that arrived during start-up stayed pending because of
  // the mask, so it is taken here at once.
  sigwait(&stopSignals, &received);
  server.stop();
  return 0;
}
