#pragma once
// One run of the randomised sync test: the real local server behind the fault proxy, and two
// app instances of one account ("A", "B"), each on its own folders in this process. The app
// keeps its objects in the current environment, so the run switches between the instances
// as two processes would take turns: each switch drops every shared object and the next
// instance reads its own files again. Disk syncs return at once (both file layers).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/LocalServer.h"
#include "store/dao.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/FaultySqliteVfs.h"
#include "tests/support/TestSupport.h"
#include "tests/sync/SyncModel.h"

namespace tavemo::test {

struct RunFigures {
  int operations = 0;  // applied (an edit with nothing to act on is skipped)
  int skipped = 0;
  int syncs = 0;
  std::map<std::string, int> faults;  // by faultName
};

class TwoDeviceRun {
 public:
  TwoDeviceRun();
  ~TwoDeviceRun();

  // Applies the operations, syncs both devices until quiet and checks them against the model;
  // the failures found (empty: the run converged as the model says).
  std::vector<std::string> run(const std::vector<Op>& ops);
  const RunFigures& figures() const { return figures_; }

  // The shortest list found by dropping operations that still fails; `runs` counts the runs.
  static std::vector<Op> shrink(std::vector<Op> ops, int maxRuns, int& runs);

 private:
  void use(int device);
  void apply(const Op& op, int index);
  void sync(const Op& op, int index);
  // One sync run; `during` is called once the post has reached the server and before its
  // answer is let through.
  void runSync(const std::function<void()>& during = {});
  void stopBetweenAcks(int steps);
  void syncUntilQuiet();
  std::vector<std::string> check();

  std::optional<SyncModel::Row> liveMember(const std::string& name);
  Rows liveItems();
  SyncModel::Row userRow();
  void recordMember(const std::string& name, int index);
  int marked();
  std::vector<std::string> snapshot();
  std::vector<std::string> serverSnapshot();
  Rows remote(const std::string& sql);

  std::shared_ptr<FaultyFileSystem> files_;
  FaultySqliteVfs vfs_;
  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<server::LocalServer> server_;
  std::unique_ptr<FaultProxy> proxy_;
  std::string uid_;
  int current_ = -1;
  bool started_ = false;
  SyncModel model_;
  RunFigures figures_;
  std::vector<std::string> problems_;
};

}  // namespace tavemo::test
