// Field-by-field conversion between document objects and document values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/value.h"
#include "model/font_desc.h"

namespace vemmo {

// Column texts of a vertical form; a form never made is stored as "" rather than a list.
struct Columns {
  bool set = false;
  std::vector<std::string> cols;
  bool operator==(const Columns&) const = default;
};

}  // namespace vemmo

namespace vemmo::detail {

// A whole-number field read back from a value that may be a float (older files, Python peers).
inline std::int64_t whole(const Value& v) {
  if (v.is_float()) return static_cast<std::int64_t>(v.as_float());
  if (v.is_bool()) return v.as_bool() ? 1 : 0;
  return v.as_int();
}

template <typename T>
Value encode(const T& x) {
  if constexpr (std::is_same_v<T, Value>) {
    return x;
  } else if constexpr (std::is_same_v<T, bool>) {
    return Value(x);
  } else if constexpr (std::is_integral_v<T>) {
    return Value(static_cast<std::int64_t>(x));
  } else if constexpr (std::is_floating_point_v<T>) {
    return Value(static_cast<double>(x));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Value(x);
  } else if constexpr (std::is_same_v<T, FontDesc>) {
    return to_value(x);
  } else if constexpr (std::is_same_v<T, Columns>) {
    return x.set ? encode(x.cols) : Value("");
  } else {  // a vector
    List l;
    l.items.reserve(x.size());
    for (const auto& e : x) l.items.push_back(encode(e));
    return l;
  }
}

template <typename T>
void decode(const Value& v, T& out) {
  if constexpr (std::is_same_v<T, Value>) {
    out = v;
  } else if constexpr (std::is_same_v<T, bool>) {
    out = v.is_bool() ? v.as_bool() : whole(v) != 0;
  } else if constexpr (std::is_integral_v<T>) {
    out = static_cast<T>(whole(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    out = v.as_number();
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = v.as_str();
  } else if constexpr (std::is_same_v<T, FontDesc>) {
    out = font_from_value(v);
  } else if constexpr (std::is_same_v<T, Columns>) {
    out.set = !v.is_str();
    out.cols.clear();
    if (out.set) decode(v, out.cols);
  } else {
    out.clear();
    for (const auto& e : v.items()) {
      typename T::value_type x{};
      decode(e, x);
      out.push_back(std::move(x));
    }
  }
}

// Writes each present field into a state dictionary, in the order visited.
class Writer {
 public:
  template <typename T>
  void operator()(const char* name, const T& field) {
    state.items.emplace_back(Value(name), encode(field));
  }
  template <typename T>
  void operator()(const char* name, const std::optional<T>& field) {
    if (field) (*this)(name, *field);
  }
  Dict state;
};

// Finds fields by name in a state dictionary. Fields are asked for in the order they are
// stored, so the search starts just after the last one found: a whole object costs one pass.
class FieldCursor {
 public:
  explicit FieldCursor(const Dict& s) : state_(s) {}
  // The index of the field, or -1.
  std::ptrdiff_t find(std::string_view name) {
    const size_t n = state_.items.size();
    for (size_t i = next_; i < n; ++i)
      if (is(i, name)) return found(i);
    for (size_t i = 0; i < next_ && i < n; ++i)
      if (is(i, name)) return found(i);
    return -1;
  }
  const Dict& state() const { return state_; }

 private:
  bool is(size_t i, std::string_view name) const {
    const Value& k = state_.items[i].first;
    return k.is_str() && std::string_view(k.as_str()) == name;
  }
  std::ptrdiff_t found(size_t i) {
    next_ = i + 1;
    return static_cast<std::ptrdiff_t>(i);
  }
  const Dict& state_;
  size_t next_ = 0;
};

// Reads fields from a state dictionary; fields it does not hold keep their defaults, and
// optional fields stay absent. Keys no field takes are kept aside.
class Reader {
 public:
  explicit Reader(const Dict& s) : cursor_(s), used(s.items.size(), false) {}
  template <typename T>
  void operator()(const char* name, T& field) {
    if (const Value* v = take(name)) decode(*v, field);
  }
  template <typename T>
  void operator()(const char* name, std::optional<T>& field) {
    if (const Value* v = take(name)) {
      T x{};
      decode(*v, x);
      field = std::move(x);
    }
  }
  Dict rest() const {
    Dict d;
    const Dict& state = cursor_.state();
    for (size_t i = 0; i < state.items.size(); ++i)
      if (!used[i]) d.items.push_back(state.items[i]);
    return d;
  }

 private:
  const Value* take(const char* name) {
    const std::ptrdiff_t i = cursor_.find(name);
    if (i < 0) return nullptr;
    used[static_cast<size_t>(i)] = true;
    return &cursor_.state().items[static_cast<size_t>(i)].second;
  }
  FieldCursor cursor_;
  std::vector<bool> used;
};

}  // namespace vemmo::detail
