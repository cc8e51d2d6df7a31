#pragma once
// A row of a table: section and row.

#include <compare>

namespace platform::ui {

struct IndexPath {
  int section = 0;
  int row = 0;
  auto operator<=>(const IndexPath&) const = default;
};

}  // namespace platform::ui
