#pragma once
// Usage-analytics reporter: events with parameters and errors with an identifier,
// written as JSON lines under the caches folder and kept in memory for tests.
// Never given a secret: callers pass only what may be read by anyone.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct AnalyticsRecord {
  enum class Kind { Event, Error, UserAge, UserGender };
  Kind kind = Kind::Event;
  std::string name;                           // event name or error identifier
  std::map<std::string, std::string> parameters;
  std::string message;                        // errors
  std::optional<std::string> exception;       // errors with an attached exception
};

class Analytics {
 public:
  static Analytics& shared();

  // Starts reporting under an application key (the key is not written anywhere).
  void start(const std::string& applicationKey);
  bool isStarted() const;

  void logEvent(const std::string& name, const std::map<std::string, std::string>& parameters = {});
  void logError(const std::string& identifier, const std::string& message,
                const std::optional<std::string>& exception = std::nullopt);
  void setUserAge(int age);
  void setUserGender(const std::string& gender);

  std::vector<AnalyticsRecord> records() const;
  std::vector<AnalyticsRecord> errors(const std::string& identifier) const;
  std::vector<AnalyticsRecord> events(const std::string& name) const;
  void clear();

 private:
  void add(AnalyticsRecord record);

  mutable std::mutex mutex_;
  bool started_ = false;
  std::filesystem::path privateFile_;  // the file last made private to the user
  std::vector<AnalyticsRecord> records_;
};

}  // namespace platform
