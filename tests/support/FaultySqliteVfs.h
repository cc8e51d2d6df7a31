#pragma once
// SQLite's default file layer with chosen operations failing on chosen files, for tests of
// what a database keeps when its disk fails. While an object lives it is the default VFS, so
// every connection opened meanwhile (the app's store, the server's engine) goes through it;
// afterwards the previous default is back. A database, its rollback journal and its WAL are
// files of their own: a pattern names one of them ("*tavemo.db-wal") or all ("*tavemo.db*").
// Counting is by call, under a lock, so faults land the same way on every run and from any
// thread.

#include <memory>
#include <string>

namespace tavemo::test {

class FaultySqliteVfs {
 public:
  enum class Op { Read, Write, Truncate, Sync, Lock };

  struct Fault {
    Op op;
    // fnmatch(3) pattern against the file's whole path; "*" also crosses folders.
    std::string pattern;
    int skip = 0;    // matching calls let through before the first failure
    int times = -1;  // failures after that (-1: every one)
    // The SQLite code answered; 0 for the operation's own (SQLITE_IOERR_READ, _WRITE,
    // _TRUNCATE, _FSYNC; SQLITE_BUSY for a lock).
    int code = 0;
  };

  FaultySqliteVfs();
  // Connections still open keep working through it, without faults.
  ~FaultySqliteVfs();
  FaultySqliteVfs(const FaultySqliteVfs&) = delete;
  FaultySqliteVfs& operator=(const FaultySqliteVfs&) = delete;

  void inject(Fault fault);
  void clear();
  // A disk whose cache answers a sync at once (for runs of many transactions, where the wait
  // for the platter is not what they are about). Faults on Sync still apply.
  void setSyncsReachTheDisk(bool reach);
  // Calls of `op` on files matching `pattern` so far, failed or not.
  int calls(Op op, const std::string& pattern) const;
  // Calls failed so far.
  int failures() const;

  struct State;  // named here for the file layer's callbacks

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tavemo::test
