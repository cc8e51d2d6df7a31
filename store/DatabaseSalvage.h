#pragma once
// Copies what can still be read of a damaged database into a fresh one. A table is read in
// rowid order; where its pages fail, the stretch of rowids they hold is skipped and the scan
// goes on after it, so one bad page loses only the rows on it.

#include <cstddef>
#include <string>

namespace tavemo {

class DatabaseSalvage {
 public:
  struct Outcome {
    bool ok = false;  // every row read is committed in the fresh file
    std::string error;
    std::size_t rowsCopied = 0;
    std::size_t stretchesSkipped = 0;  // runs of rows that could not be read
  };

  // `freshPath` already holds the current schema. Each table it holds empty gets the
  // damaged file's readable rows, values and rowids as they were (change marks included);
  // a table it already fills (shipped reference rows, the schema version) keeps its own.
  static Outcome copyReadableRows(const std::string& damagedPath, const std::string& freshPath);
};

}  // namespace tavemo
