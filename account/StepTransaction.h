#pragma once
// One merge or acknowledgement step as one transaction: its rows reach the disk together
// and in one sync instead of one per statement. Without the transaction (the database is
// busy) the step still runs, statement by statement.

#include "store/dao.h"

namespace tavemo {

class StepTransaction {
 public:
  explicit StepTransaction(dao& db) : db_(db), open_(db.executeWithResult("BEGIN IMMEDIATE;")) {}
  ~StepTransaction() { commit(); }

  // Commits now. False when the rows did not reach the disk and the database rolled the step
  // back; true without a transaction, whose statements committed one by one.
  bool commit() {
    if (!open_) return true;
    open_ = false;
    return db_.executeWithResult("COMMIT;");
  }
  StepTransaction(const StepTransaction&) = delete;
  StepTransaction& operator=(const StepTransaction&) = delete;

 private:
  dao& db_;
  bool open_;
};

}  // namespace tavemo
