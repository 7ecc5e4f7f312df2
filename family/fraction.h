// Exact shares: reduced fractions of whole numbers, refusing what would overflow.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vemmo::family {

// A result that no 64-bit fraction holds: the caller reports it rather than round.
class FractionOverflow : public std::overflow_error {
 public:
  FractionOverflow() : std::overflow_error("fraction out of range") {}
};

// Always reduced, the denominator positive; 0 is 0/1.
class Fraction {
 public:
  Fraction() = default;
  Fraction(std::int64_t n, std::int64_t d = 1);  // throws std::invalid_argument for d == 0

  std::int64_t num() const { return num_; }
  std::int64_t den() const { return den_; }

  Fraction operator+(const Fraction& o) const;
  Fraction operator-(const Fraction& o) const;
  Fraction operator*(const Fraction& o) const;
  Fraction operator/(const Fraction& o) const;  // throws std::invalid_argument for 0
  bool operator==(const Fraction&) const = default;
  bool operator<(const Fraction& o) const;

  std::string text() const;  // "1/2", "1" written "1/1" for a whole share
 private:
  std::int64_t num_ = 0;
  std::int64_t den_ = 1;
};

}  // namespace vemmo::family
