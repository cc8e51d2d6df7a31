#pragma once
// What one client may make the front end spend: threads, bytes of a request's head,
// deadlines and connections. Every field is a setting (settings.json); the defaults hold
// for a server on the open network.

#include <string>
#include <vector>

namespace tavemo::server {

struct FrontEndLimits {
  int ioThreads = 0;       // reading and writing connections; 0: a quarter of the cores
  int handlerThreads = 0;  // the endpoint work (database, hashing); 0: half the cores
  // A request's line and header fields together, and how many fields it may have.
  int headerBytes = 16 * 1024;
  int headerFields = 100;
  // From a request's first byte its head and body must have arrived within this.
  int requestSeconds = 30;
  // A connection with no request begun (new, or between requests) is closed after this.
  int keepAliveSeconds = 5;
  int answerSeconds = 30;     // the client must have taken an answer within this
  int handshakeSeconds = 10;  // a TLS handshake must be over within this
  // Connections open at once from one client address, and from all clients together.
  int connectionsPerAddress = 512;
  int connections = 10000;
  // What the bodies being read may hold at once, all connections together (each is bounded
  // by its endpoint too); past it a request is answered busy.
  int bodiesMegabytes = 32;
  int listenBacklog = 1024;  // connections the kernel queues before they are accepted
  // Addresses of proxies in front of the server whose X-Forwarded-For is believed.
  std::vector<std::string> trustedProxies;

  int ioThreadCount() const;
  int handlerThreadCount() const;
};

}  // namespace tavemo::server
