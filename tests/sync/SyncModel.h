#pragma once
// What a person did on two devices of one account, drawn at random from what the screens can
// do, and a model of it: for every record, the values a converged server may hold.
//
// Records are keyed as the app matches them: a member by its name ("member:妈妈"), the
// user by "user", a shopping item by the number its name ends in ("item:12"). Every edit
// writes the whole row as the device shows it, since that is what the upload sends. A write
// is superseded by a later one that was made knowing it: on the same device, or on the other
// after a clean sync there followed a clean sync of the writer. What no later write
// supersedes is a value the server may end with.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tavemo::test {

enum class OpKind {
  AddMember, RenameMember, ReplaceMember, DeleteMember, TakeTest, SetDiseases,
  AddItem, TickItem, RenameItem, DeleteItem, EditProfile, Sync,
};

enum class SyncFault {
  None,
  CutBeforePost,     // the connection closes before the post reaches the server
  AnswerLost,        // the server applies the upload; its answer never arrives
  TruncatedAnswer,   // half of the server's answer, then the connection closes
  MalformedAnswer,   // an answer that is not JSON
  ServerFailure,     // the server applies it but answers "failure"
  StopBetweenAcks,   // the answer is lost, applied up to one step, and the app restarts
  EditInFlight,      // an edit made while the upload waits for its answer
};
inline constexpr int kSyncFaultKinds = 8;
const char* faultName(SyncFault fault);

struct Op {
  OpKind kind = OpKind::Sync;
  int device = 0;  // 0 or 1
  int a = 0, b = 0, c = 0;
  SyncFault fault = SyncFault::None;
  std::vector<Op> during;  // EditInFlight: the edit made meanwhile
  std::string describe() const;
};

// `count` operations from the seed; the same seed gives the same list.
std::vector<Op> generateOps(std::uint64_t seed, int count);

// The texts the operations pick from, by index.
namespace pools {
extern const std::vector<std::string> memberNames, userNames, birthdays, itemWords, diseases;
extern const std::vector<std::pair<std::string, std::string>> places;  // province, city
extern const std::string tizhiCodes;
}  // namespace pools

class SyncModel {
 public:
  using Row = std::map<std::string, std::string>;
  // Marks a possible value that a record may as well not have ("?" for status).
  static constexpr const char* kEither = "?";

  void cleanSync(int index, int device) { cleanSyncs_.push_back({index, device}); }
  // Whether a write at `index` on `device` was known on `laterDevice` at `laterIndex`.
  bool seen(int index, int device, int laterIndex, int laterDevice) const;
  void write(const std::string& record, int index, int device, const Row& row);
  // A member renamed: the new name takes the old one's writes; the old one is removed.
  void rename(const std::string& from, const std::string& to, int index, int device, const Row& row);
  // The values the record's field may end with; empty when nothing was written to it.
  std::set<std::string> candidates(const std::string& record, const std::string& field) const;
  std::set<std::string> records() const;

  struct Exam {
    int token;
    int index;
    int device;
    std::string member;  // "" for the user's own
  };
  std::vector<Exam> exams;
  // Whether a member removal (on either device) may have removed the member an exam was
  // taken for: one made after it, or one the exam's device did not know of yet.
  bool removalMayCover(const Exam& exam) const;

 private:
  struct Write {
    int index;
    int device;
    std::string value;
  };
  struct Rename {
    std::string from, to;
    int index, device;
  };
  void append(const std::string& record, const std::string& field, Write w);

  std::map<std::string, std::map<std::string, std::vector<Write>>> records_;
  std::vector<std::pair<int, int>> cleanSyncs_;
  std::vector<Rename> renames_;
  std::vector<std::pair<int, int>> removals_;
};

}  // namespace tavemo::test
