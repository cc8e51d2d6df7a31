#pragma once
// The names of the 24 solar terms (节气), the one table the board, the server and the
// pictures read them from.

#include <string_view>

namespace tavemo::calendar {

constexpr int kSolarTermCount = 24;

// The name of solar term `id`, 1 = 立春 … 24 = 大寒; empty for an id outside 1 to 24.
std::string_view solarTermName(int id);

}  // namespace tavemo::calendar
