#pragma once
// When something next needs a frame: at once, at a game time, or never (until
// an event comes). Whoever runs the frames may sleep until then: nothing that
// reported a later time can change before it.
#include <limits>

namespace eng {

class Due {
 public:
  static constexpr Due Now() { return Due(-std::numeric_limits<double>::infinity()); }
  static constexpr Due At(double gameTime) { return Due(gameTime); }
  static constexpr Due Never() { return Due(std::numeric_limits<double>::infinity()); }

  bool IsNow() const { return at_ == -std::numeric_limits<double>::infinity(); }
  bool IsNever() const { return at_ == std::numeric_limits<double>::infinity(); }
  // The game time it is due at: minus infinity for Now, infinity for Never.
  double Time() const { return at_; }
  // Whether it is due once game time has reached `now`.
  bool By(double now) const { return at_ <= now; }

  friend constexpr Due Earliest(Due a, Due b) { return a.at_ <= b.at_ ? a : b; }
  bool operator==(const Due&) const = default;

 private:
  constexpr explicit Due(double at) : at_(at) {}
  double at_;
};

}  // namespace eng
