#pragma once
// Device-local ids for new members and exams, counted up from 1000 in a preference key
// until the upload swaps them for the server's.

#include <string>

namespace tavemo {

class LocalIdCounter {
 public:
  // The next id for the counter under `key` ("ridcounter", "examidcounter"). When the
  // preferences cannot be written, a negative id from -999 to 0 that was never recorded.
  static std::string next(const std::string& key);
};

}  // namespace tavemo
