// tavemo-cli url: prints a signed URL exactly as HiRequest builds it, so it can be checked
// from outside. The parameters keep the order given.

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "common/TextConventions.h"
#include "net/HiRequest.h"
#include "platform/foundation/Clock.h"
#include "tools/cli/CliCommand.h"

namespace tavemo::cli {
namespace {

const char* const kUsage =
    "url --method M [--uid U --usecret S] [--cacheable --date yyyyMMdd | --time 'yyyy-MM-dd HH:mm:ss'] "
    "[--base URL --secret S --app A --uuid U --client C] [k=v ...]";

// Options that take the next argument as their value. A new one must be added here, or the parser
// rejects it as unknown.
const std::set<std::string> kValueFlags = {"--method", "--uid",    "--usecret", "--date", "--time",
                                           "--base",   "--secret", "--app",     "--uuid", "--client"};

int fail(const std::string& message) {
  std::fprintf(stderr, "tavemo-cli url: %s\nusage: tavemo-cli %s\n", message.c_str(), kUsage);
  return 2;
}

int url(const Args& args) {
  std::map<std::string, std::string> flags;
  std::vector<std::pair<std::string, std::string>> parameters;
  bool cacheable = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--cacheable") {
      cacheable = true;
    } else if (kValueFlags.count(arg)) {
      if (i + 1 >= args.size()) return fail(arg + " needs a value");
      flags[arg] = args[++i];
    } else if (arg.starts_with("--")) {
      return fail("unknown option " + arg);
    } else {
      auto eq = arg.find('=');
      if (eq == std::string::npos || eq == 0) return fail("parameter \"" + arg + "\" is not k=v");
      parameters.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
    }
  }
  auto flag = [&](const std::string& name) -> const std::string* {
    auto it = flags.find(name);
    return it == flags.end() ? nullptr : &it->second;
  };
  if (!flag("--method")) return fail("--method is required");
  if (flag("--time") && (cacheable || flag("--date"))) return fail("--time builds a one-time URL; --date a cacheable one");
  if (flag("--date") && !cacheable) return fail("--date needs --cacheable");

  // The installation's settings only for what the options leave open.
  bool complete = flag("--base") && flag("--secret") && flag("--app") && flag("--uuid") && flag("--client");
  Settings settings = complete ? Settings{} : Settings::current();
  if (const auto* v = flag("--base")) settings.requestEndpoint = *v;
  if (const auto* v = flag("--secret")) settings.appSecret = *v;
  if (const auto* v = flag("--app")) settings.appKey = *v;
  if (const auto* v = flag("--uuid")) settings.deviceId = *v;
  if (const auto* v = flag("--client")) settings.client = *v;

  // A given day or time becomes the clock the request reads.
  std::optional<TimePoint> instant;
  if (const auto* v = flag("--time")) {
    instant = HiRequest::parseRequestTime(*v);
    if (!instant) return fail("--time must be 'yyyy-MM-dd HH:mm:ss'");
  } else if (const auto* v = flag("--date")) {
    instant = parseDay(*v);
    if (!instant) return fail("--date must be yyyyMMdd");
  }
  if (instant) platform::Clock::setCurrent(std::make_shared<platform::ManualClock>(*instant));

  HiRequest request(settings);
  request.setMethod(*flag("--method"));
  for (const auto& [key, value] : parameters) request.setParameterForKey(key, value);
  if (const auto* v = flag("--uid")) request.setUid(*v);
  if (const auto* v = flag("--usecret")) request.setUsecret(*v);
  if (cacheable) request.makeCacheableURL();
  else request.makeURL();
  std::printf("%s\n", request.url().c_str());
  return 0;
}

CommandRegistrar urlCommand("url", kUsage, url);

}  // namespace
}  // namespace tavemo::cli
