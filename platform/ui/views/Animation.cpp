#include "platform/foundation/Environment.h"
#include "platform/ui/views/Animation.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

namespace {
constexpr std::size_t kHistoryLimit = 1000;

double seconds(TimePoint a, TimePoint b) { return std::chrono::duration<double>(b - a).count(); }

double curved(AnimationCurve curve, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (curve) {
    case AnimationCurve::Linear: return t;
    case AnimationCurve::EaseIn: return t * t;
    case AnimationCurve::EaseOut: return 1 - (1 - t) * (1 - t);
    case AnimationCurve::EaseInOut: return t * t * (3 - 2 * t);
  }
  return t;
}

double mix(double a, double b, double p) { return a + (b - a) * p; }
}  // namespace

const AnimatedChange* Animation::change(const View& view, AnimatedProperty property) const {
  for (const auto& c : changes)
    if (c.property == property && c.view.lock().get() == &view) return &c;
  return nullptr;
}

Animator& Animator::shared() { return *platform::Environment::current().object<Animator>(); }

void Animator::begin(const std::string& name) {
  Open open;
  open.animation.name = name;
  open_.push_back(std::move(open));
}

void Animator::setDuration(double s) {
  if (!open_.empty()) open_.back().animation.duration = std::max(0.0, s);
}

void Animator::setDelay(double s) {
  if (!open_.empty()) open_.back().animation.delay = std::max(0.0, s);
}

void Animator::setCurve(AnimationCurve curve) {
  if (!open_.empty()) open_.back().animation.curve = curve;
}

void Animator::setTransition(AnimationTransition transition, const std::shared_ptr<View>& view, bool cache) {
  if (open_.empty()) return;
  auto& a = open_.back().animation;
  a.transition = transition;
  a.transitionView = view;
  a.cachesTransition = cache;
}

void Animator::setDidStop(std::function<void()> callback) {
  if (!open_.empty()) open_.back().didStop = std::move(callback);
}

void Animator::commit() {
  if (open_.empty()) return;
  Open open = std::move(open_.back());
  open_.pop_back();
  record(std::move(open.animation), std::move(open.didStop));
}

void Animator::animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
                       std::function<void(bool)> completion) {
  begin("");
  setDuration(duration);
  setDelay(delay);
  setCurve(curve);
  if (changes) changes();
  if (completion) setDidStop([completion = std::move(completion)] { completion(true); });
  commit();
}

void Animator::addTransition(const std::shared_ptr<View>& view, TransitionType type, TransitionSubtype subtype,
                             double duration, AnimationCurve curve, const std::string& name) {
  Animation a;
  a.name = name;
  a.duration = std::max(0.0, duration);
  a.curve = curve;
  a.isContentTransition = true;
  a.transitionType = type;
  a.transitionSubtype = subtype;
  a.transitionView = view;
  record(std::move(a), {});
}

void Animator::stopRunning(const View& view, AnimatedProperty property) {
  if (running_.empty()) return;
  std::erase_if(running_, [&](const Running& r) { return r.key == &view && r.property == property; });
}

void Animator::noteFrameChange(View& view, const Rect& from, const Rect& to) {
  if (from == to) return;
  // A change outside an animation shows at once, ending any animation of that property.
  if (open_.empty() || !enabled_) return stopRunning(view, AnimatedProperty::Frame);
  auto& changes = open_.back().animation.changes;
  for (auto& c : changes)
    if (c.property == AnimatedProperty::Frame && c.view.lock().get() == &view) {
      c.toFrame = to;
      return;
    }
  AnimatedChange c;
  c.view = view.weak_from_this();
  c.property = AnimatedProperty::Frame;
  c.fromFrame = from;
  c.toFrame = to;
  changes.push_back(std::move(c));
}

void Animator::noteAlphaChange(View& view, double from, double to) {
  if (from == to) return;
  if (open_.empty() || !enabled_) return stopRunning(view, AnimatedProperty::Alpha);
  auto& changes = open_.back().animation.changes;
  for (auto& c : changes)
    if (c.property == AnimatedProperty::Alpha && c.view.lock().get() == &view) {
      c.toAlpha = to;
      return;
    }
  AnimatedChange c;
  c.view = view.weak_from_this();
  c.property = AnimatedProperty::Alpha;
  c.fromAlpha = from;
  c.toAlpha = to;
  changes.push_back(std::move(c));
}

void Animator::record(Animation animation, std::function<void()> didStop) {
  TimePoint now = Clock::currentTime();
  animation.committedAt = now;
  TimePoint start = addSeconds(now, animation.delay);
  if (enabled_ && animation.duration > 0) {
    for (const auto& c : animation.changes) {
      auto view = c.view.lock();
      if (!view) continue;
      Running r{view.get(), view, c.property, c.fromFrame, c.toFrame, c.fromAlpha, c.toAlpha,
                start, animation.duration, animation.curve};
      // A new animation of the same property starts from what is on screen now.
      if (auto* previous = running(*view, c.property, now)) {
        double p = progress(*previous, now);
        r.fromAlpha = mix(previous->fromAlpha, previous->toAlpha, p);
        r.fromFrame = {mix(previous->fromFrame.x, previous->toFrame.x, p), mix(previous->fromFrame.y, previous->toFrame.y, p),
                       mix(previous->fromFrame.width, previous->toFrame.width, p),
                       mix(previous->fromFrame.height, previous->toFrame.height, p)};
      }
      std::erase_if(running_, [&](const Running& o) { return o.key == r.key && o.property == r.property; });
      running_.push_back(std::move(r));
    }
  }
  double total = animation.delay + animation.duration;
  history_.push_back(std::move(animation));
  if (history_.size() > kHistoryLimit) history_.erase(history_.begin(), history_.begin() + (history_.size() - kHistoryLimit));
  if (didStop) RunLoop::main().performAfter(total, std::move(didStop));
}

const Animation* Animator::last(const std::string& name) const {
  for (auto it = history_.rbegin(); it != history_.rend(); ++it)
    if (name.empty() || it->name == name) return &*it;
  return nullptr;
}

std::vector<const Animation*> Animator::named(const std::string& name) const {
  std::vector<const Animation*> found;
  for (const auto& a : history_)
    if (a.name == name) found.push_back(&a);
  return found;
}

double Animator::progress(const Running& r, TimePoint now) {
  if (now <= r.start) return 0;
  if (r.duration <= 0) return 1;
  return curved(r.curve, seconds(r.start, now) / r.duration);
}

const Animator::Running* Animator::running(const View& view, AnimatedProperty property, TimePoint now) const {
  for (auto it = running_.rbegin(); it != running_.rend(); ++it) {
    if (it->key != &view || it->property != property) continue;
    if (it->view.lock().get() != &view) continue;  // the address was reused by a new view
    if (seconds(it->start, now) >= it->duration) return nullptr;
    return &*it;
  }
  return nullptr;
}

bool Animator::isAnimating(TimePoint now) {
  std::erase_if(running_, [&](const Running& r) { return r.view.expired() || seconds(r.start, now) >= r.duration; });
  return !running_.empty();
}

Rect Animator::presentationFrame(const View& view, TimePoint now) const {
  if (running_.empty()) return view.frame();
  const Running* r = running(view, AnimatedProperty::Frame, now);
  if (!r) return view.frame();
  double p = progress(*r, now);
  return {mix(r->fromFrame.x, r->toFrame.x, p), mix(r->fromFrame.y, r->toFrame.y, p),
          mix(r->fromFrame.width, r->toFrame.width, p), mix(r->fromFrame.height, r->toFrame.height, p)};
}

double Animator::presentationAlpha(const View& view, TimePoint now) const {
  if (running_.empty()) return view.alpha();
  const Running* r = running(view, AnimatedProperty::Alpha, now);
  if (!r) return view.alpha();
  return mix(r->fromAlpha, r->toAlpha, progress(*r, now));
}

void Animator::reset() {
  open_.clear();
  history_.clear();
  running_.clear();
  enabled_ = true;
}

}  // namespace platform::ui
