// Document values: comparisons and dictionary access.
#include "model/value.h"

#include <stdexcept>

namespace vemmo {

// Equality goes item by item through Value::operator==, which compares the held variants, so
// values of different kinds never compare equal.
bool List::operator==(const List& o) const {
  return items == o.items;
}
bool Tuple::operator==(const Tuple& o) const {
  return items == o.items;
}
bool Dict::operator==(const Dict& o) const {
  return items == o.items;
}
// The state dicts must hold the same keys in the same order, because Dict equality compares its
// item vector.
bool Instance::operator==(const Instance& o) const {
  return module == o.module && name == o.name && state == o.state;
}

// Scans in insertion order and returns the first string key that matches; keys of other kinds are
// skipped, and a miss gives nullptr.
const Value* Dict::find(std::string_view key) const {
  for (const auto& [k, v] : items)
    if (k.is_str() && k.as_str() == key) return &v;
  return nullptr;
}

Value* Dict::find(std::string_view key) {
  for (auto& [k, v] : items)
    if (k.is_str() && k.as_str() == key) return &v;
  return nullptr;
}

// An existing key keeps its place in the order; only a new key goes at the end.
void Dict::set(std::string_view key, Value v) {
  if (Value* slot = find(key)) {
    *slot = std::move(v);
    return;
  }
  items.emplace_back(Value(key), std::move(v));
}

// A bool counts as 1.0 or 0.0; strings and every other kind throw.
double Value::as_number() const {
  switch (kind()) {
    case Kind::kInt:
      return static_cast<double>(as_int());
    case Kind::kFloat:
      return as_float();
    case Kind::kBool:
      return as_bool() ? 1.0 : 0.0;
    default:
      throw std::bad_variant_access();
  }
}

const std::vector<Value>& Value::items() const {
  if (is_list()) return as_list().items;
  // Anything that is not a list is read as a tuple, so other kinds throw here.
  return as_tuple().items;
}

}  // namespace vemmo
