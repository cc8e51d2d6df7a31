/*
 * Keeps one sandbox per process, named by its process id, and offers helpers to split input, write
 * files and stop on a failed check. The first call that needs the sandbox builds it and installs
 * the environment; normal exit takes both down.
 */
#include "fuzz/FuzzSupport.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"

namespace tavemo::fuzz {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "tavemo-fuzz-";

// A run that crashed left its sandbox behind (an abort runs no destructors): those of
// processes that are gone are removed, so long runs with many findings do not fill the disk.
void removeLeftSandboxes(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kPrefix)) continue;
    const std::string pid = name.substr(kPrefix.size());
    // Only all-digit endings count as process ids: "tavemo-fuzz-4312" is looked up,
    // "tavemo-fuzz-old" is left alone.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // Signal 0 sends nothing and only tests for the process. Other errors, such as EPERM, mean it
    // exists, so its folder stays.
    if (::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
  }
}

struct Sandbox {
  Sandbox() {
    removeLeftSandboxes(fs::temp_directory_path());
    fs::path root = fs::temp_directory_path() / (std::string(kPrefix) + std::to_string(::getpid()));
    // A folder left under this same, reused id survives the sweep, because its process looks
    // alive.
    fs::remove_all(root);
    folders = platform::AppFolders::at(root);
    folders.create();
    clock = std::make_shared<platform::ManualClock>();
    environment = std::make_shared<platform::Environment>(folders, clock);
    platform::Environment::install(environment);
  }
  ~Sandbox() {
    // Objects are dropped before the environment goes and its files are deleted.
    environment->dropObjects();
    platform::Environment::install(nullptr);
    std::error_code ec;
    fs::remove_all(folders.root, ec);
  }
  platform::AppFolders folders;
  std::shared_ptr<platform::ManualClock> clock;
  std::shared_ptr<platform::Environment> environment;
};

Sandbox& theSandbox() {
  static Sandbox sandbox;
  return sandbox;
}

}  // namespace

platform::Environment& sandbox() { return *theSandbox().environment; }

fs::path sandboxRoot() { return theSandbox().folders.root; }

// The last piece keeps any further NULs: "a\0b\0c" with count 2 gives "a" and "b\0c". A count of
// at least 1 is needed.
std::vector<std::string> fields(std::string_view input, std::size_t count) {
  std::vector<std::string> out(count);
  std::size_t index = 0;
  for (char c : input) {
    if (c == '\0' && index + 1 < count) ++index;
    else out[index] += c;
  }
  return out;
}

fs::path writeSandboxFile(const std::string& name, std::string_view bytes) {
  fs::path file = sandboxRoot() / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

void fail(const char* check, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, check);
  std::abort();
}

}  // namespace tavemo::fuzz
