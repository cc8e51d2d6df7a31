#pragma once
// How often each kind of request may come, and from whom: the flood limits of feedback,
// reset mails and registrations, the cap on stored feedback, and the login lockout. Every
// one is a setting ("limits" in settings.json); the defaults leave room for many people
// behind one shared address.

#include <optional>
#include <span>
#include <string>

#include "common/Json.h"

namespace tavemo::server {

struct Limit {
  int count = 0;        // at most this many…
  int seconds = 0;      // …within any stretch of this many seconds
  int lockSeconds = 0;  // the login limits only: how long reaching the limit holds
};

struct RequestLimits {
  // Feedback posts per page link (its signature), per account, and per client address for
  // links without an account.
  Limit feedbackPerLink{5, 3600};
  Limit feedbackPerAccount{20, 86400};
  Limit feedbackPerClient{30, 86400};
  // What one feedback may store: its text and its contact, in bytes.
  int feedbackMaxBytes = 32 * 1024;
  // "tavemo.user.iforget": reset mails per client address, per device and per e-mail asked for.
  Limit resetPerClient{20, 3600};
  Limit resetPerDevice{5, 3600};
  Limit resetPerEmail{5, 3600};
  // "tavemo.kx.register": attempts per client address and per device.
  Limit registerPerClient{20, 3600};
  Limit registerPerDevice{5, 86400};
  // Failed logins of one e-mail from one device, and from one client address: reaching the
  // count locks that pair out for lockSeconds. From everywhere together: past the count,
  // attempts on the e-mail come no closer than lockSeconds apart.
  Limit loginPerDevice{5, 900, 900};
  Limit loginPerClient{20, 900, 900};
  Limit loginPerEmail{50, 3600, 30};

  struct Named {
    const char* key;
    Limit RequestLimits::*member;
    bool lockout;  // takes "lockSeconds"
  };
  static std::span<const Named> named();

  // The limits with those of a "limits" object over them; nothing, with `error`, for a key
  // that names no limit or a value out of its range.
  static std::optional<RequestLimits> read(const Json& object, std::string& error);
};

}  // namespace tavemo::server
