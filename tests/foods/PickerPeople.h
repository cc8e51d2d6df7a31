#pragma once
// Family members of the signed-in user 42 as the people picker's tests store them, and the
// chosen-for-advice flag a member has in the store.

#include <gtest/gtest.h>

#include <string>

#include "store/dao.h"

namespace tavemo::test {

inline void addMember(const std::string& rid, const std::string& name, const std::string& tizhi,
                      const std::string& diseases, const std::string& beloved) {
  ASSERT_GT(dao::getInstance()->insertInto("relations", {{"uid", "42"}, {"rid", rid}, {"name", name},
                                                          {"status", "1"}, {"tizhi", tizhi}, {"diseases", diseases},
                                                          {"beloved", beloved}, {"birthday", "19500101"},
                                                          {"has_local_change", "0"}}),
            0);
}

inline std::string belovedOf(const std::string& rid) {
  auto rows = dao::getInstance()->selectFrom("relations", {{"rid", rid}});
  if (rows.empty()) return "";
  auto found = rows.front().find("beloved");
  return found == rows.front().end() ? "" : found->second;
}

}  // namespace tavemo::test
