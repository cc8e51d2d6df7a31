#pragma once
// The signed-in account the account harnesses merge into: the app's database in the
// sandbox, made once, and put back to the same rows before each input (a few deletes and
// inserts, far cheaper than a new file).

#include <memory>
#include <string>

#include "store/dao.h"

namespace tavemo::fuzz {

inline constexpr const char* kAccountUid = "7";
inline constexpr const char* kAccountSecret = "SECRET1";

// The database with the account's user row (marked as changed), one member and one exam
// (both marked) and nothing else.
std::shared_ptr<dao> resetAccount();

// The user row's columns, joined, for comparing before and after.
std::string userRowText(dao& db, bool withMark);

}  // namespace tavemo::fuzz
