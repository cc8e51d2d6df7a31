// The app's process entry: reads the shell's options and hands over to the host.
//
//   tavemo [--scale 1|2] [--headless] [--tour-folder DIR] [--open-url URL] [--push JSON] [--location LAT,LON]

#include <cstdio>
#include <cstring>
#include <string>

#include "app/AppHost.h"

int main(int argc, char** argv) {
  tavemo::AppHost::Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--scale") {
      const char* v = value();
      options.scale = (v && std::strcmp(v, "2") == 0) ? 2 : 1;
    } else if (arg == "--tour-folder") {
      if (const char* v = value()) options.tourFolder = v;
    } else if (arg == "--open-url") {
      if (const char* v = value()) options.openURLs.push_back(v);
    } else if (arg == "--push") {
      if (const char* v = value()) options.pushPayloads.push_back(v);
    } else if (arg == "--location") {
      if (const char* v = value()) options.location = v;
    } else {
      std::fprintf(stderr, "usage: tavemo [--scale 1|2] [--headless] [--tour-folder DIR] [--open-url URL] [--push JSON] [--location LAT,LON]\n");
      return 2;
    }
  }
  tavemo::AppHost host(options);
  return host.run();
}
