#pragma once
// View animations. The model takes the final state at once; each committed animation is
// recorded (name, duration, delay, curve, transition, and which views changed what) so tests
// can see it and the painter can interpolate it. Completion callbacks run on the main run
// loop when the animation's time is up, so a manual clock drives them.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/views/Geometry.h"

namespace platform::ui {

class View;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// Whole-view transitions of an animation block (the window flip between two screen trees).
enum class AnimationTransition { None, FlipFromLeft, FlipFromRight, CurlUp, CurlDown };

// Content transitions of one view (a new content pushed in from a side, a cross fade).
enum class TransitionType { Fade, MoveIn, Push, Reveal };
enum class TransitionSubtype { FromRight, FromLeft, FromTop, FromBottom };

enum class AnimatedProperty { Frame, Alpha };

struct AnimatedChange {
  std::weak_ptr<View> view;
  AnimatedProperty property = AnimatedProperty::Alpha;
  Rect fromFrame, toFrame;
  double fromAlpha = 1, toAlpha = 1;
};

struct Animation {
  std::string name;
  double duration = 0.2;
  double delay = 0;
  AnimationCurve curve = AnimationCurve::EaseInOut;
  AnimationTransition transition = AnimationTransition::None;
  bool cachesTransition = false;
  bool isContentTransition = false;  // TransitionType below applies
  TransitionType transitionType = TransitionType::Fade;
  TransitionSubtype transitionSubtype = TransitionSubtype::FromRight;
  std::weak_ptr<View> transitionView;
  std::vector<AnimatedChange> changes;
  TimePoint committedAt;

  // The change this animation made to `view`'s property, if any.
  const AnimatedChange* change(const View& view, AnimatedProperty property) const;
};

class Animator {
 public:
  static Animator& shared();

  // Begin/commit blocks. Blocks nest; changes go to the innermost open block and each commit
  // records its own block.
  void begin(const std::string& name);
  void setDuration(double seconds);
  void setDelay(double seconds);
  void setCurve(AnimationCurve curve);
  void setTransition(AnimationTransition transition, const std::shared_ptr<View>& view, bool cache);
  void setDidStop(std::function<void()> callback);
  void commit();
  bool isRecording() const { return !open_.empty(); }

  // Block form: `changes` runs inside an animation; `completion(true)` after the duration.
  void animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
               std::function<void(bool)> completion = {});
  // A content transition of one view, recorded as its own animation.
  void addTransition(const std::shared_ptr<View>& view, TransitionType type, TransitionSubtype subtype,
                     double duration, AnimationCurve curve = AnimationCurve::EaseInOut, const std::string& name = "");

  // Off: changes take effect without being recorded (completions still run).
  void setAnimationsEnabled(bool enabled) { enabled_ = enabled; }
  bool areAnimationsEnabled() const { return enabled_; }

  // Called by views when an animatable property changes.
  void noteFrameChange(View& view, const Rect& from, const Rect& to);
  void noteAlphaChange(View& view, double from, double to);

  // Recorded animations, oldest first (the most recent thousand).
  const std::vector<Animation>& history() const { return history_; }
  // The most recent animation with that name (any name when empty); nothing when none.
  const Animation* last(const std::string& name = "") const;
  std::vector<const Animation*> named(const std::string& name) const;
  void clearHistory() { history_.clear(); }

  // What the painter shows at `now`: the model value, or an interpolation while animating.
  bool isAnimating(TimePoint now);
  Rect presentationFrame(const View& view, TimePoint now) const;
  double presentationAlpha(const View& view, TimePoint now) const;

  // Forgets open blocks, history and running animations (tests).
  void reset();

 private:
  struct Open {
    Animation animation;
    std::function<void()> didStop;
  };
  struct Running {
    const View* key;
    std::weak_ptr<View> view;
    AnimatedProperty property;
    Rect fromFrame, toFrame;
    double fromAlpha, toAlpha;
    TimePoint start;
    double duration;
    AnimationCurve curve;
  };
  void record(Animation animation, std::function<void()> didStop);
  void stopRunning(const View& view, AnimatedProperty property);
  const Running* running(const View& view, AnimatedProperty property, TimePoint now) const;
  static double progress(const Running& r, TimePoint now);

  std::vector<Open> open_;
  std::vector<Animation> history_;
  std::vector<Running> running_;
  bool enabled_ = true;
};

}  // namespace platform::ui
