/*
 * Draws a repeatable list of edits and syncs from a seed, and works out which values a server may
 * hold once two devices have been through such a list. A run feeds the model its writes, renames
 * and clean syncs, each with its position in the list, and that position is the model's only
 * notion of time. A field's candidates are the writes that no later write knew of, and seen()
 * decides what was known from device, position and clean syncs alone.
 */
#include "tests/sync/SyncModel.h"

#include <random>
#include <sstream>

namespace tavemo::test {

namespace pools {
const std::vector<std::string> memberNames{"妈妈", "爸爸", "奶奶", "爷爷"};
const std::vector<std::string> userNames{"梅", "小梅", "阿梅"};
const std::vector<std::string> birthdays{"19550101", "19601212", "19800301", "19920615"};
const std::vector<std::string> itemWords{"土豆", "白菜", "鸡蛋", "豆腐", "苹果"};
const std::vector<std::string> diseases{"", "1", "2,3", "4"};
const std::vector<std::pair<std::string, std::string>> places{{"北京", "北京"}, {"广东", "广州"}, {"四川", "成都"}};
const std::string tizhiCodes = "ABCDEFGHI";
}  // namespace pools

const char* faultName(SyncFault fault) {
  // The names stand in the order of SyncFault, because the enum value is the index.
  static const char* const names[kSyncFaultKinds] = {"none",           "cut-before-post", "answer-lost",
                                                     "truncated",      "malformed",       "server-failure",
                                                     "stop-between-acks", "edit-in-flight"};
  return names[static_cast<int>(fault)];
}

std::string Op::describe() const {
  static const char* const kinds[] = {"add-member", "rename-member", "replace-member", "delete-member",
                                      "take-test",  "set-diseases",  "add-item",       "tick-item",
                                      "rename-item", "delete-item",  "edit-profile",   "sync"};
  std::ostringstream out;
  out << "device " << "AB"[device] << ' ' << kinds[static_cast<int>(kind)] << " a=" << a << " b=" << b << " c=" << c;
  if (kind == OpKind::Sync) out << " fault=" << faultName(fault);
  for (const Op& inner : during) out << " [during: " << inner.describe() << "]";
  return out.str();
}

namespace {

// One edit, its parameters drawn; tokens number new items and exams across the run.
Op drawEdit(std::mt19937_64& rng, int device, int& token) {
  // The raw generator output is reduced by modulo, so a seed draws the same numbers with any
  // standard library. Adding or reordering a draw changes the lists that seeds stand for.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
  // Members and the shopping list weigh most: they are where the sync has the most to match.
  static const OpKind weighted[] = {OpKind::AddMember,   OpKind::AddMember,   OpKind::RenameMember, OpKind::ReplaceMember,
                                    OpKind::DeleteMember, OpKind::DeleteMember, OpKind::TakeTest,   OpKind::TakeTest,
                                    OpKind::SetDiseases, OpKind::AddItem,     OpKind::AddItem,      OpKind::TickItem,
                                    OpKind::RenameItem,  OpKind::DeleteItem,  OpKind::EditProfile};
  Op op;
  op.kind = weighted[pick(std::size(weighted))];
  op.device = device;
  op.a = pick(8);
  op.b = pick(9);
  op.c = pick(3);
  // The fresh number replaces the small draw. Items and exams share the counter, so no two of them
  // in a list carry the same number.
  if (op.kind == OpKind::AddItem || op.kind == OpKind::TakeTest) op.c = ++token;
  return op;
}

}  // namespace

std::vector<Op> generateOps(std::uint64_t seed, int count) {
  std::mt19937_64 rng(seed);
  int token = 0;
  std::vector<Op> ops;
  while (static_cast<int>(ops.size()) < count) {
    const int device = static_cast<int>(rng() % 2);
    if (rng() % 4 != 0) {
      ops.push_back(drawEdit(rng, device, token));
      continue;
    }
    Op sync;
    sync.device = device;
    // Half the syncs are clean; the rest share the faults evenly.
    const int roll = static_cast<int>(rng() % (2 * (kSyncFaultKinds - 1)));
    // With 8 kinds the roll runs from 0 to 13: 0 to 6 give None, 7 gives 7 - 6 = 1 (CutBeforePost)
    // and 13 gives 7 (EditInFlight).
    sync.fault = roll < kSyncFaultKinds - 1 ? SyncFault::None : static_cast<SyncFault>(roll - (kSyncFaultKinds - 2));
    sync.b = static_cast<int>(rng() % 4);  // StopBetweenAcks: the steps applied before the stop
    if (sync.fault == SyncFault::EditInFlight) sync.during.push_back(drawEdit(rng, device, token));
    ops.push_back(std::move(sync));
  }
  return ops;
}

// A write at 3 on device 0 is known to device 1 at 10 if device 0 synced cleanly at 5 and device 1
// at 8. With device 1's only sync at 4 it is not, since the download must follow the upload.
// Writes at the same index never know each other.
bool SyncModel::seen(int index, int device, int laterIndex, int laterDevice) const {
  if (laterIndex <= index) return false;
  if (device == laterDevice) return true;
  for (const auto& [up, upDevice] : cleanSyncs_) {
    if (upDevice != device || up <= index || up >= laterIndex) continue;
    for (const auto& [down, downDevice] : cleanSyncs_)
      if (downDevice == laterDevice && down > up && down < laterIndex) return true;
  }
  return false;
}

void SyncModel::append(const std::string& record, const std::string& field, Write w) {
  records_[record][field].push_back(std::move(w));
}

void SyncModel::write(const std::string& record, int index, int device, const Row& row) {
  for (const auto& [field, value] : row) append(record, field, {index, device, value});
  if (row.count("status") && row.at("status") == "0") removals_.push_back({index, device});
  // An edit of a member the other device renamed without this one knowing may land on the
  // renamed member, or bring the old name back.
  for (const Rename& r : renames_) {
    // If A renames 妈妈 to 爸爸 at 4 and B, not knowing, edits 妈妈 at 6, B's values become candidates
    // of 爸爸 too, with status "?".
    if ("member:" + r.from != record || r.device == device || seen(r.index, r.device, index, device)) continue;
    for (const auto& [field, value] : row)
      append("member:" + r.to, field, {index, device, field == "status" ? kEither : value});
  }
}

void SyncModel::rename(const std::string& from, const std::string& to, int index, int device, const Row& row) {
  auto old = records_.find("member:" + from);
  if (old != records_.end()) {
    // The copied writes keep their own index and device, so an edit the renaming device did not
    // know of stays a candidate under the new name.
    auto copy = old->second;
    for (auto& [field, writes] : copy)
      for (Write& w : writes) append("member:" + to, field, w);
  }
  renames_.push_back({from, to, index, device});
  // Writing status "0" also notes a removal, so removalMayCover() takes renames into account.
  write("member:" + from, index, device, {{"status", "0"}});
  Row renamed = row;
  renamed["status"] = "1";
  write("member:" + to, index, device, renamed);
}

std::set<std::string> SyncModel::candidates(const std::string& record, const std::string& field) const {
  std::set<std::string> out;
  auto r = records_.find(record);
  if (r == records_.end()) return out;
  auto f = r->second.find(field);
  if (f == r->second.end()) return out;
  // The write with the highest index is never superseded, so a field that was written has at least
  // one candidate. Two have to be allowed when both devices wrote without a sync between them.
  for (const Write& w : f->second) {
    bool superseded = false;
    for (const Write& later : f->second)
      if (seen(w.index, w.device, later.index, later.device)) superseded = true;
    if (!superseded) out.insert(w.value);
  }
  return out;
}

std::set<std::string> SyncModel::records() const {
  std::set<std::string> out;
  for (const auto& [name, fields] : records_) out.insert(name);
  return out;
}

bool SyncModel::removalMayCover(const Exam& exam) const {
  // The member's name plays no part: a single removal, of whichever member, is enough if it came
  // later or was unknown to the exam's device.
  for (const auto& [index, device] : removals_)
    if (index >= exam.index || !seen(index, device, exam.index, exam.device)) return true;
  return false;
}

}  // namespace tavemo::test
