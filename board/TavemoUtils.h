#pragma once
// Small shared helpers of the app. More join as the screens that use them are built.

#include <string>

namespace tavemo {

class TavemoUtils {
 public:
  // True when the whole text looks like an e-mail address (name@host.tld, a 2–4 letter tld).
  static bool validateEmailFormat(const std::string& text);
};

}  // namespace tavemo
