#pragma once
// The responder chain: views pass touches they do not handle to their controller or
// superview, controllers to their view's superview, up to the window.

#include <string>
#include <string_view>

#include "platform/ui/views/Touch.h"

namespace platform::ui {

class Responder {
 public:
  virtual ~Responder() = default;

  virtual Responder* nextResponder() const { return nullptr; }

  // The defaults hand the touch on to the next responder.
  virtual void touchesBegan(const Touch& touch);
  virtual void touchesMoved(const Touch& touch);
  virtual void touchesEnded(const Touch& touch);
  virtual void touchesCancelled(const Touch& touch);

  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool becomeFirstResponder() { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  virtual bool resignFirstResponder() { return true; }
  virtual bool isFirstResponder() const { return false; }

  // Keyboard input for the first responder; each answers whether it was taken.
  virtual bool insertText(const std::string& text) { return false; }
  virtual bool deleteBackward() { return false; }
  virtual bool returnKeyPressed() { return false; }
  // The insertion point moved by whole characters (negative: towards the start).
  virtual bool moveInsertionPoint(int characters) { return false; }
  // Text an input method is composing, shown at the insertion point until it is committed
  // by insertText (or cancelled with an empty text).
  virtual bool setMarkedText(const std::string& text) { return false; }

  // The edit menu asks along the chain, from the view it points at, who does an action
  // ("copy:", or a custom item's action) and has the first one that can do it.
  virtual bool canPerformAction(std::string_view action) const { return false; }
  virtual void performAction(std::string_view action) {}
};

}  // namespace platform::ui
