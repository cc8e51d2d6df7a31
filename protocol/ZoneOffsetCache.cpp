#include "protocol/ZoneOffsetCache.h"

#include <cstdlib>
#include <ctime>
#include <limits>

namespace tavemo {

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;
// The offset after a change is kept in 20 bits (±145 hours), the second it happens at in 12.
constexpr std::int64_t kAfterBias = 1 << 19;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Through the library's lock.
std::int64_t libraryOffset(std::int64_t utc) {
  std::time_t t = static_cast<std::time_t>(utc);
  std::tm fields{};
  return localtime_r(&t, &fields) ? fields.tm_gmtoff : 0;
}

}  // namespace

ZoneOffsetCache& ZoneOffsetCache::shared() {
  static ZoneOffsetCache cache;
  return cache;
}

ZoneOffsetCache::Zone& ZoneOffsetCache::zone() {
  const char* tz = std::getenv("TZ");
  Zone* current = zone_.load(std::memory_order_acquire);
  if (current && current->is(tz)) return *current;
  std::lock_guard<std::mutex> lock(mutex_);
  current = zone_.load(std::memory_order_relaxed);
  if (current && current->is(tz)) return *current;
  tzset();  // localtime_r itself does not read TZ again
  current = nullptr;
  for (const auto& z : zones_)
    if (z->is(tz)) current = z.get();
  if (!current) {
    zones_.push_back(std::make_unique<Zone>(tz));
    current = zones_.back().get();
  }
  zone_.store(current, std::memory_order_release);
  return *current;
}

ZoneOffsetCache::Hour ZoneOffsetCache::askLibrary(std::int64_t index) {
  const std::int64_t start = index * kHour;
  Hour h{libraryOffset(start), libraryOffset(start + kHour - 1), kHour};
  if (h.before == h.after) return h;
  // The first second of the new offset.
  std::int64_t low = 0, high = kHour - 1;
  while (high - low > 1) {
    std::int64_t middle = (low + high) / 2;
    (libraryOffset(start + middle) == h.before ? low : high) = middle;
  }
  h.changeAt = high;
  return h;
}

ZoneOffsetCache::Hour ZoneOffsetCache::hour(Zone& zone, std::int64_t index) {
  // Hour keys are 32 bits; key 0 marks an empty slot.
  if (index <= std::numeric_limits<std::int32_t>::min() || index > std::numeric_limits<std::int32_t>::max())
    return askLibrary(index);
  const std::uint64_t key = static_cast<std::uint32_t>(index) ^ 0x80000000u;
  Slot& slot = zone.slots[static_cast<std::uint32_t>(index) % kSlots];
  std::uint64_t before = slot.before.load(std::memory_order_acquire);
  std::uint64_t after = slot.after.load(std::memory_order_acquire);
  if (before >> 32 == key && after >> 32 == key) {
    const std::uint32_t packed = static_cast<std::uint32_t>(after);
    return Hour{static_cast<std::int32_t>(static_cast<std::uint32_t>(before)),
                static_cast<std::int64_t>(packed >> 12) - kAfterBias, static_cast<std::int64_t>(packed & 0xFFF)};
  }
  // Two threads filling the same slot at once may leave it holding words of two hours, which
  // the keys tell apart: the next reader fills it again.
  Hour h = askLibrary(index);
  const bool fits = h.before >= std::numeric_limits<std::int32_t>::min() &&
                    h.before <= std::numeric_limits<std::int32_t>::max() && h.after >= -kAfterBias &&
                    h.after < kAfterBias;
  if (fits) {
    const auto packedAfter = static_cast<std::uint64_t>(((h.after + kAfterBias) << 12) | h.changeAt);
    slot.after.store(key << 32 | packedAfter, std::memory_order_release);
    slot.before.store(key << 32 | static_cast<std::uint32_t>(static_cast<std::int32_t>(h.before)),
                      std::memory_order_release);
  }
  return h;
}

std::int64_t ZoneOffsetCache::offsetAt(Zone& zone, std::int64_t utc) {
  const std::int64_t index = floorDiv(utc, kHour);
  return hour(zone, index).offsetAt(utc - index * kHour);
}

std::int64_t ZoneOffsetCache::offsetAt(std::int64_t utc) { return offsetAt(zone(), utc); }

std::int64_t ZoneOffsetCache::instantOf(std::int64_t local) {
  Zone& z = zone();
  // mktime's probe: guess an offset, see which offset that instant has, and go again until
  // the two agree. The first guess is the offset of a day before; when the guesses swing
  // between two instants, the reading falls in a skipped hour and the first is kept.
  std::int64_t instant = local - offsetAt(z, local - kDay);
  std::int64_t previous = instant;
  for (int probe = 0; probe < 8; ++probe) {
    const std::int64_t next = local - offsetAt(z, instant);
    if (next == instant) return instant;
    if (probe > 0 && next == previous) return previous;
    previous = instant;
    instant = next;
  }
  return instant;
}

}  // namespace tavemo
