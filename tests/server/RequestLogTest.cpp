/*
 * Drives a size-rotated log and reads its files back from disk. Each test writes inside a block
 * and inspects the files after it, so the log's destructor must have put every queued line on disk
 * by then. The first test also reads the live file while the log is open, which holds only after
 * flush().
 */
#include "server/http/RequestLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <sstream>
#include <thread>

#include "tests/support/TestSupport.h"

namespace tavemo::server {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(test::readFile(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(RequestLog, RotatesBySizeKeepingAFewWholeFiles) {
  test::TestEnvironment env;
  const fs::path file = env.root() / "server.log";
  RequestLog::Limits limits;
  limits.maxBytes = 2000;
  // Counts the rotated files beside the live one: .1 and .2 may exist, .3 may not.
  limits.keptFiles = 2;
  {
    RequestLog log(file, false, limits);
    ASSERT_TRUE(log.isOpen());
    // From several threads at once: every line whole, none lost within what is kept.
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
      writers.emplace_back([&log, t] {
        for (int i = 0; i < 100; ++i) {
          LogEntry entry;
          entry.peer = "127.0.0.1";
          entry.httpMethod = "GET";
          entry.path = "/request/";
          entry.apiMethod = "t" + std::to_string(t) + "-" + std::to_string(i);
          entry.outcome = "success";
          log.write(entry);
        }
      });
    for (auto& w : writers) w.join();
    log.note("last line");
    log.flush();
    EXPECT_NE(test::readFile(file).find("last line"), std::string::npos);
  }
  EXPECT_TRUE(fs::exists(file.string() + ".1"));
  EXPECT_TRUE(fs::exists(file.string() + ".2"));
  EXPECT_FALSE(fs::exists(file.string() + ".3"));
  std::set<std::string> methods;
  for (const std::string& name : {file.string(), file.string() + ".1", file.string() + ".2"}) {
    EXPECT_LE(fs::file_size(name), limits.maxBytes) << name;
    struct stat st {};
    ::stat(name.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    for (const std::string& line : linesOf(name)) {
      if (line.find("last line") != std::string::npos) continue;
      auto at = line.find(" method=");
      ASSERT_NE(at, std::string::npos) << line;
      EXPECT_NE(line.find(" 200 success 0.00ms"), std::string::npos) << line;
      // Skips the 8 characters of " method=" and stops at the next space, so " method=t2-17 ..."
      // yields "t2-17", unique per thread and index.
      methods.insert(line.substr(at + 8, line.find(' ', at + 8) - at - 8));
    }
  }
  // Three files of at most 2000 bytes hold only the latest of the 400 lines, each once.
  EXPECT_GT(methods.size(), 20u);
  // Reaching 400 would mean that rotation had dropped nothing.
  EXPECT_LT(methods.size(), 400u);
}

TEST(RequestLog, WritesWhatWasQueuedBeforeItCloses) {
  test::TestEnvironment env;
  const fs::path file = env.root() / "server.log";
  {
    RequestLog log(file, false);
    // The escape byte must come out as '?', so the last line reads "event 999?[2J".
    for (int i = 0; i < 1000; ++i) log.note("event " + std::to_string(i) + "\x1b[2J");
  }
  auto lines = linesOf(file);
  ASSERT_EQ(lines.size(), 1000u);
  EXPECT_NE(lines.back().find("event 999?[2J"), std::string::npos) << lines.back();
}

}  // namespace
}  // namespace tavemo::server
