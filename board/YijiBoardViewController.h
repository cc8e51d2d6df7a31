#pragma once
// PLACEHOLDER of the daily board strip until its issue: only the reload the application
// object calls when it returns to the foreground. The strip, its pages and requests come
// with the board screens.

namespace tavemo {

class YijiBoardViewController {
 public:
  virtual ~YijiBoardViewController() = default;
  // Rebuilds the pages and asks for every board.
  virtual void reloadYiJiBoardData() {}
};

}  // namespace tavemo
