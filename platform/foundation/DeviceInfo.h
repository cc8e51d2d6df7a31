#pragma once
// Device and bundle information. Defaults come from the host; the optional settings file
// "device.json" under the app root overrides them (keys "CFBundleDisplayName",
// "CFBundleVersion", "model", "systemVersion", "name", "scale"). The unique identifier is
// generated once per installation and kept in "device-id" under the app root.

#include <filesystem>
#include <string>

#include "platform/foundation/AppFolders.h"

namespace platform {

struct DeviceInfo {
  std::string displayName;       // "CFBundleDisplayName"
  std::string bundleVersion;     // "CFBundleVersion"
  std::string uniqueIdentifier;  // stable for the installation
  std::string model;
  std::string systemVersion;
  std::string name;              // the device's user-given name
  double screenScale = 1;        // 1 or 2

  // The information of the current app folders (cached per folder).
  static DeviceInfo current();
  // Replaces the information for the current app folders (shell options, tests); folders set
  // up later start again from their own settings.
  static void setCurrent(const DeviceInfo& info);
  // Reads the settings of `folders`, creating the identifier file when it is missing.
  static DeviceInfo load(const AppFolders& folders);

  // The system version as a number: its leading "major.minor" (4.3 for "4.3.1"), 0 when none.
  double systemVersionNumber() const;
  bool isDoubleDensity() const { return screenScale == 2; }
};

}  // namespace platform
