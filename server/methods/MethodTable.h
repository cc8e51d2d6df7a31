#pragma once
// Every method of the request endpoint: whether its day-stable (cacheable) form is
// accepted, whether it must be signed with a user, what a repeat of one of its one-time
// requests gets, its handler, and whether it answers from the content read at start (without
// that content it answers a failure packet).

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "server/http/SignedRequest.h"
#include "server/rules/RequestLimits.h"
#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

using Json = nlohmann::ordered_json;

struct ServerContent;

// What an update check answers with, from the server's settings.
struct UpdateOffer {
  const std::string& currentVersion;
  const std::string& link;  // empty: the server's own "/kx/update" page
  const std::string& message;
};

struct RequestContext {
  const SignedRequest& request;
  const std::map<std::string, std::string>& form;  // fields of a form post
  ServerDatabase& database;
  UpdateOffer update;
  std::string baseUrl;  // "http://host:port" of this server
  std::string now;      // the instant in the stored text form
  std::chrono::system_clock::time_point instant;  // the same instant, from the server's clock
  std::filesystem::path dataDir;                  // the server's data folder (the mail outbox is under it)
  std::filesystem::path contentDir;               // the content folder (foods, pictures)
  int passwordIterations;                         // for new password hashes
  const ServerContent* content = nullptr;  // cities, weather titles, board items
  std::string clientAddress;  // who sent the request, for per-address limits
  std::string deviceId;       // the request's "uuid", for per-device limits
  const RequestLimits& limits;
};

// Fills `packet` with the answer.
using MethodHandler = void (*)(const RequestContext& context, Json& packet);

// What a one-time request (timestamp not "0") gets when it comes a second time within its
// signature's lifetime, from anyone: the key and secret that sign it are in every app.
enum class Repeat {
  Answered,     // reads: answered again, as a fresh request would be (nothing changes)
  Refused,      // used once: a repeat is refused (also the account changes, whose repeat would
                // fail the user check anyway once the secret is new)
  FirstAnswer,  // changes stored data: a repeat gets the first answer, and nothing is applied twice
};

struct MethodEntry {
  const char* name;
  bool acceptsCacheable;  // read-only content, identical for a whole day
  bool requiresUser;
  Repeat repeat;
  MethodHandler handler;  // every method of the table has one
  bool needsContent = false;  // answers from the content files (RequestContext::content)
};

// The entry of `name`, or null for a method the server does not know.
const MethodEntry* findMethod(const std::string& name);

}  // namespace tavemo::server
