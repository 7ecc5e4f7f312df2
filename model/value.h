// A document value: the kinds of data a document file or an undo snapshot holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vemmo {

class Value;

// The absent value. X11 headers define None as a macro, so code that includes them says Nil.
struct Nil {
  bool operator==(const Nil&) const = default;
};
#ifndef None
using None = Nil;
#endif
struct Bytes {  // a byte string (not text)
  std::string data;
  bool operator==(const Bytes&) const = default;
};
struct List {
  std::vector<Value> items;
  bool operator==(const List&) const;
};
struct Tuple {
  std::vector<Value> items;
  bool operator==(const Tuple&) const;
};
// Keys keep their insertion order, as the file format keeps them.
struct Dict {
  std::vector<std::pair<Value, Value>> items;
  bool operator==(const Dict&) const;
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  void set(std::string_view key, Value v);  // replaces in place or appends
};
// An object of one of the document classes: its class and its fields in order.
struct Instance {
  std::string module;  // "__main__" for document classes
  std::string name;    // "Vemmo", "Setsuzoku", "MemoText"
  Dict state;
  bool operator==(const Instance&) const;
};

class Value {
 public:
  using Data = std::variant<Nil, bool, std::int64_t, double, std::string, Bytes, List, Tuple, Dict,
                            Instance>;
  enum class Kind { kNone, kBool, kInt, kFloat, kStr, kBytes, kList, kTuple, kDict, kInstance };

  Value() = default;
  Value(Nil) {}
  Value(bool b) : data_(b) {}
  Value(int i) : data_(std::int64_t{i}) {}
  Value(long i) : data_(std::int64_t{i}) {}
  Value(long long i) : data_(std::int64_t{i}) {}
  Value(double d) : data_(d) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(Bytes b) : data_(std::move(b)) {}
  Value(List l) : data_(std::move(l)) {}
  Value(Tuple t) : data_(std::move(t)) {}
  Value(Dict d) : data_(std::move(d)) {}
  Value(Instance o) : data_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_none() const { return kind() == Kind::kNone; }
  bool is_bool() const { return kind() == Kind::kBool; }
  bool is_int() const { return kind() == Kind::kInt; }
  bool is_float() const { return kind() == Kind::kFloat; }
  bool is_str() const { return kind() == Kind::kStr; }
  bool is_bytes() const { return kind() == Kind::kBytes; }
  bool is_list() const { return kind() == Kind::kList; }
  bool is_tuple() const { return kind() == Kind::kTuple; }
  bool is_dict() const { return kind() == Kind::kDict; }
  bool is_instance() const { return kind() == Kind::kInstance; }
  bool is_number() const { return is_int() || is_float() || is_bool(); }

  // Accessors throw std::bad_variant_access on a kind mismatch.
  bool as_bool() const { return std::get<bool>(data_); }
  std::int64_t as_int() const { return std::get<std::int64_t>(data_); }
  double as_float() const { return std::get<double>(data_); }
  double as_number() const;  // int, float or bool as a double
  const std::string& as_str() const { return std::get<std::string>(data_); }
  const Bytes& as_bytes() const { return std::get<Bytes>(data_); }
  const List& as_list() const { return std::get<List>(data_); }
  List& as_list() { return std::get<List>(data_); }
  const Tuple& as_tuple() const { return std::get<Tuple>(data_); }
  const Dict& as_dict() const { return std::get<Dict>(data_); }
  Dict& as_dict() { return std::get<Dict>(data_); }
  const Instance& as_instance() const { return std::get<Instance>(data_); }
  Instance& as_instance() { return std::get<Instance>(data_); }
  // The items of a list or a tuple.
  const std::vector<Value>& items() const;

  const Data& data() const { return data_; }
  bool operator==(const Value& o) const { return data_ == o.data_; }

 private:
  Data data_;
};

}  // namespace vemmo
