#pragma once
// The location service, simulated: there is no receiver here. The position comes from
// setSimulatedPosition (the app's settings, the window shell or a test), else from the
// environment variable TAVEMO_LOCATION="lat,lon". With neither (or a malformed one) no fix
// ever arrives, as on a phone that cannot find itself. With location services switched off
// (setLocationServicesEnabled, or TAVEMO_LOCATION_SERVICES=0) starting fails with
// kLocationErrorDenied. Fixes and errors reach the delegate on the main run loop, for a
// manager held by a std::shared_ptr (make_shared).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/device/Location.h"

namespace platform::device {

class LocationManager;

enum LocationErrorCode { kLocationErrorUnknown = 0, kLocationErrorDenied = 1 };

struct LocationError {
  int code = kLocationErrorUnknown;
  std::string description;
};

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void locationManagerDidUpdateToLocation(LocationManager& manager, const Location& newLocation,
                                                  const std::optional<Location>& oldLocation) {}
  virtual void locationManagerDidFailWithError(LocationManager& manager, const LocationError& error) {}
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  static constexpr double kAccuracyBest = -1;
  static constexpr double kAccuracyNearestTenMeters = 10;
  static constexpr double kAccuracyHundredMeters = 100;
  static constexpr double kAccuracyKilometer = 1000;
  static constexpr double kAccuracyThreeKilometers = 3000;

  // The simulated position every manager reports. Changing it while managers update gives
  // them a new fix; nothing falls back to the environment.
  static std::optional<LocationCoordinate> simulatedPosition();
  static void setSimulatedPosition(std::optional<LocationCoordinate> position);
  // Forgets what setSimulatedPosition said: the environment decides again (tests).
  static void resetSimulatedPosition();

  static bool locationServicesEnabled();
  // Nothing: the environment decides.
  static void setLocationServicesEnabled(std::optional<bool> enabled);

  LocationManager();
  ~LocationManager();

  // Not retained.
  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }
  double desiredAccuracy() const { return desiredAccuracy_; }
  void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }

  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdating() const { return updating_; }
  // The last fix this manager reported.
  const std::optional<Location>& location() const { return location_; }

 private:
  static void positionChanged();
  void scheduleFix();
  void deliverFix(std::uint64_t generation);

  std::weak_ptr<LocationManagerDelegate> delegate_;
  double desiredAccuracy_ = kAccuracyBest;
  bool updating_ = false;
  std::uint64_t generation_ = 0;  // a stop or restart drops answers already on their way
  bool fixedThisRun_ = false;
  std::optional<Location> location_;
};

}  // namespace platform::device
