#pragma once
// A program of the build run as a child process with its stdout on a pipe, as a person or
// a script would run it.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace tavemo::test {

// A child process with its stdout on a pipe.
struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
};

inline Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> env(extraEnv);
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  Child child;
  EXPECT_EQ(posix_spawn(&child.pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  child.out = ::fdopen(fds[0], "r");
  return child;
}

inline std::string readLine(FILE* f) {
  char buffer[4096];
  if (!std::fgets(buffer, sizeof buffer, f)) return {};
  std::string line(buffer);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// The address a server child prints first ("listening on http://127.0.0.1:<port>"); empty,
// with a test failure showing the line, when it printed anything else.
inline std::string listeningBase(const Child& server) {
  const std::string line = readLine(server.out);
  const std::string lead = "listening on ";
  EXPECT_TRUE(line.starts_with(lead + "http://127.0.0.1:")) << line;
  return line.starts_with(lead + "http://127.0.0.1:") ? line.substr(lead.size()) : "";
}

inline int waitFor(Child& child) {
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  if (child.out) std::fclose(child.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tavemo::test
