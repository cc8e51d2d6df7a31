#pragma once
// The local zone's offset from UTC, kept per hour so that converting between an instant and
// the local clock's reading takes no lock once the hour has been seen. The C library's own
// conversions (mktime, localtime_r) serialise every caller on one process-wide lock; here each
// hour is asked of them once, through that lock, and read lock-free after.
//
// An hour is assumed to hold at most one change of offset, as every zone in the database does.
// A new value of TZ is seen by the next call; a new zone file behind the same TZ, on restart.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavemo {

class ZoneOffsetCache {
 public:
  // The one the process shares.
  static ZoneOffsetCache& shared();

  // Seconds east of UTC in force at `utc` (seconds since 1970 UTC).
  std::int64_t offsetAt(std::int64_t utc);
  // The instant at which the local clock reads `local` (seconds since 1970-01-01 00:00 on that
  // clock), as mktime answers for an unknown daylight flag: for a reading the clock shows twice
  // or skips, the one the offset in force before the change gives.
  std::int64_t instantOf(std::int64_t local);

 private:
  static constexpr std::size_t kSlots = 4096;  // 170 days side by side before two hours share a slot

  // One hour's offsets, in two words that each carry the hour, so that a reader never takes
  // half of one hour and half of another: the offset before a change, the offset after it and
  // the second of the hour it happens at (3600: none).
  struct Slot {
    std::atomic<std::uint64_t> before{0};  // 0: empty (no hour has key 0)
    std::atomic<std::uint64_t> after{0};
  };
  // The hours of the zone TZ named when they were filled in; each value of TZ has its own.
  struct Zone {
    bool named;  // TZ was set
    std::string tz;
    std::array<Slot, kSlots> slots{};
    explicit Zone(const char* name) : named(name != nullptr), tz(name ? name : "") {}
    bool is(const char* name) const { return named == (name != nullptr) && (!named || tz == name); }
  };
  struct Hour {
    std::int64_t before, after, changeAt;
    std::int64_t offsetAt(std::int64_t second) const { return second < changeAt ? before : after; }
  };

  Zone& zone();
  static std::int64_t offsetAt(Zone& zone, std::int64_t utc);
  static Hour hour(Zone& zone, std::int64_t index);
  static Hour askLibrary(std::int64_t index);

  std::atomic<Zone*> zone_{nullptr};
  std::mutex mutex_;                          // fills hours and replaces zones
  std::vector<std::unique_ptr<Zone>> zones_;  // every table handed out, kept for readers still in one
};

}  // namespace tavemo
