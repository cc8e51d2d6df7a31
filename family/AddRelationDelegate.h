#pragma once
// What the person form tells the screen that presented it. Both optional; the delegate
// dismisses the form.

#include "account/Person.h"

namespace tavemo {

class AddRelationViewController;

class AddRelationDelegate {
 public:
  virtual ~AddRelationDelegate() = default;
  // {"relation": member} or {"user": user} after a successful save.
  virtual void ARAddRelationSuccess(const PersonData& personData, AddRelationViewController& view) {}
  virtual void ARQuit(AddRelationViewController& view) {}
};

}  // namespace tavemo
