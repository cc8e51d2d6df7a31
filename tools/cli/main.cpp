// tavemo-cli: small tools over the app's logic (databases, analyzer, calendar, signing).

#include <cstdio>
#include <map>
#include <string>

#include "tools/cli/CliCommand.h"

namespace tavemo::cli {

namespace {
struct Entry {
  std::string usage;
  CommandFn run;
};
// The map is created on first use, because registrars in other source files run during static
// initialisation, whose order across files is not fixed. A plain global might not exist yet.
std::map<std::string, Entry>& registry() {
  static std::map<std::string, Entry> commands;
  return commands;
}
}  // namespace

CommandRegistrar::CommandRegistrar(const char* name, const char* usage, CommandFn run) {
  // A second registration under the same name replaces the first.
  registry()[name] = Entry{usage, run};
}

// The first match wins. A flag in last place has no value and gives an empty string, the same as
// an absent flag.
std::string flagValue(const Args& args, const std::string& flag) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == flag) return args[i + 1];
  return {};
}

bool hasFlag(const Args& args, const std::string& flag) {
  for (const auto& a : args)
    if (a == flag) return true;
  return false;
}

}  // namespace tavemo::cli

int main(int argc, char** argv) {
  using namespace tavemo::cli;
  // Checking the name here keeps the lookup with [] below from inserting an entry whose function
  // is null.
  if (argc < 2 || registry().count(argv[1]) == 0) {
    std::fprintf(stderr, "usage: tavemo-cli COMMAND [ARGS]\n");
    for (const auto& [name, entry] : registry()) std::fprintf(stderr, "  tavemo-cli %s\n", entry.usage.c_str());
    return 2;
  }
  Args args(argv + 2, argv + argc);
  return registry()[argv[1]].run(args);
}
