#pragma once
// The host shell: sets the process up as the phone would (folders, bundle information, the
// app's URL scheme, screen scale), hands the lifecycle events to the application object,
// and shows the window, either in a desktop window or, without a display, as a headless
// walk that writes a picture of each screen.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavemo {

class AppDelegate;

class AppHost {
 public:
  struct Options {
    double scale = 1;
    bool headless = false;
    std::filesystem::path tourFolder = "out/tour";
    // Delivered after launch, as if the system had handed them over.
    std::vector<std::string> openURLs;
    std::vector<std::string> pushPayloads;
    // Where the simulated location service says the phone is ("lat,lon"); empty: the
    // environment's TAVEMO_LOCATION, if any.
    std::string location;
  };

  explicit AppHost(Options options);
  ~AppHost();

  // Opens the window, or walks headless when no window can be shown. Answers the exit code.
  int run();
  // Headless: launches and walks the scripted tour (resources/tour/tour.json) on a manual
  // clock, printing the path of each picture it writes; 1 when a step fails.
  int runTour();
  // Posted by the tour: its manual clock jumps back to the real time.
  static constexpr const char* kTourClockToRealTime = "tourClockToRealTime";
  // Posted by the tour: a shopping item beyond today's limit, as an older app could have
  // stored it, is added and uploaded at once, so the walk can show the server's refusal.
  static constexpr const char* kTourOlderShoppingItem = "tourOlderShoppingItem";

 private:
  void launch();
  void deliverEvents();

  Options options_;
  std::shared_ptr<AppDelegate> delegate_;
};

}  // namespace tavemo
