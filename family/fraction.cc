// Reduced fractions over 64-bit integers, computed through 128 bits and checked on the way back.
#include "family/fraction.h"

#include <limits>

namespace vemmo::family {

namespace {

using Wide = __int128;

// Euclid's algorithm works on absolute values. gcd(0, d) is d, so 0/d reduces to 0/1, and gcd(-6,
// 4) is 2.
Wide gcd(Wide a, Wide b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    Wide t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// The range is symmetric and leaves out the lowest int64, so every stored numerator can be
// negated.
std::int64_t narrow(Wide v) {
  if (v > std::numeric_limits<std::int64_t>::max() || v < -std::numeric_limits<std::int64_t>::max())
    throw FractionOverflow();
  return static_cast<std::int64_t>(v);
}

// The sign moves to the numerator and the fraction is reduced before narrowing, so a 128-bit
// product is accepted whenever its reduced form fits.
Fraction make(Wide n, Wide d) {
  if (d == 0) throw std::invalid_argument("division by zero");
  if (d < 0) {
    n = -n;
    d = -d;
  }
  Wide g = gcd(n, d);
  if (g > 1) {
    n /= g;
    d /= g;
  }
  return Fraction(narrow(n), narrow(d));
}

}  // namespace

Fraction::Fraction(std::int64_t n, std::int64_t d) {
  if (d == 0) throw std::invalid_argument("division by zero");
  Wide wn = n, wd = d;
  if (wd < 0) {
    wn = -wn;
    wd = -wd;
  }
  Wide g = gcd(wn, wd);
  if (g > 1) {
    wn /= g;
    wd /= g;
  }
  num_ = narrow(wn);
  den_ = narrow(wd);
}

Fraction Fraction::operator+(const Fraction& o) const {
  // 1/6 + 1/3 gives 9/18, which reduces to 1/2. Two 64-bit products and their sum fit in 128 bits.
  return make(Wide(num_) * o.den_ + Wide(o.num_) * den_, Wide(den_) * o.den_);
}

Fraction Fraction::operator-(const Fraction& o) const {
  return make(Wide(num_) * o.den_ - Wide(o.num_) * den_, Wide(den_) * o.den_);
}

Fraction Fraction::operator*(const Fraction& o) const {
  return make(Wide(num_) * o.num_, Wide(den_) * o.den_);
}

Fraction Fraction::operator/(const Fraction& o) const {
  if (o.num_ == 0) throw std::invalid_argument("division by zero");
  return make(Wide(num_) * o.den_, Wide(den_) * o.num_);
}

// Denominators are positive, so cross-multiplying keeps the direction of the comparison.
bool Fraction::operator<(const Fraction& o) const {
  return Wide(num_) * o.den_ < Wide(o.num_) * den_;
}

std::string Fraction::text() const { return std::to_string(num_) + "/" + std::to_string(den_); }

}  // namespace vemmo::family
