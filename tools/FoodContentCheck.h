#pragma once
// The build's check of the server's food content (content/foods and content/rules): the rule
// table complete for the disease catalogue and the nine types, every food and recipe tagged as
// its name and texts say it must be (a table of patterns of its own, not the content's tags),
// the texts free of what they must never say, and a sweep of every list for every type and
// disease finding nothing offered against the table.

#include <filesystem>
#include <string>
#include <vector>

namespace tavemo::tools {

// Every fault found, one line each; empty when the content holds.
std::vector<std::string> checkFoodContent(const std::filesystem::path& contentDir,
                                          const std::filesystem::path& diseasesSql);

}  // namespace tavemo::tools
