#pragma once
// tavemo-cli subcommands register themselves here, one file each.

#include <string>
#include <vector>

namespace tavemo::cli {

using Args = std::vector<std::string>;
using CommandFn = int (*)(const Args& args);

struct CommandRegistrar {
  CommandRegistrar(const char* name, const char* usage, CommandFn run);
};

// Value after `flag` in args ("--db FILE"), or empty.
std::string flagValue(const Args& args, const std::string& flag);
bool hasFlag(const Args& args, const std::string& flag);

}  // namespace tavemo::cli
