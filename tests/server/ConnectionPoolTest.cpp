// The PostgreSQL engine's pool: threads in line get connections in the order they came, and a
// connection that closed leaves its room to the next in line.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "server/storage/ConnectionPool.h"

namespace tavemo::test {
namespace {

struct Connection {
  int id;
};

// Until exactly `count` threads are in line.
void untilWaiting(server::ConnectionPool<Connection>& pool, std::size_t count) {
  while (pool.waiting() != count) std::this_thread::yield();
}

TEST(ConnectionPool, HandsConnectionsBackInTheOrderThreadsCame) {
  server::ConnectionPool<Connection> pool(1);
  Connection only{1};
  ASSERT_EQ(pool.take(), nullptr) << "room to open the first";
  auto first = std::async(std::launch::async, [&] { return pool.take(); });
  untilWaiting(pool, 1);
  auto second = std::async(std::launch::async, [&] { return pool.take(); });
  untilWaiting(pool, 2);

  pool.giveBack(&only);
  auto ready = [](std::future<Connection*>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  };
  while (!ready(first) && !ready(second)) std::this_thread::yield();  // one of the two has it
  EXPECT_TRUE(ready(first)) << "the thread that waited longest";
  EXPECT_FALSE(ready(second));
  // Closed rather than given back: the other may open one in its place.
  pool.closed();
  Connection* got[] = {first.get(), second.get()};
  EXPECT_EQ(got[0] == &only ? got[1] : got[0], nullptr);
  EXPECT_EQ(pool.waiting(), 0u);

  pool.giveBack(&only);
  EXPECT_EQ(pool.take(), &only) << "idle, with no one in line";
  EXPECT_EQ(pool.idle().size(), 0u);
}

}  // namespace
}  // namespace tavemo::test
