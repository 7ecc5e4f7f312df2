// JSON text: a small tree, a strict reader with limits for files from outside, and a writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vemmo::json {

struct Json;
using Array = std::vector<Json>;
// Members keep the order of the text; the reader refuses a name given twice.
using Object = std::vector<std::pair<std::string, Json>>;

// A number keeps its text, so that 1 and 1.0 stay apart (a whole number and a float of a
// document) and no digit is lost before the caller decides what it needs.
struct Number {
  std::string text;
  bool is_integer() const { return text.find_first_of(".eE") == std::string::npos; }
  bool operator==(const Number&) const = default;
};

struct Json {
  std::variant<std::nullptr_t, bool, Number, std::string, Array, Object> v;

  bool is_null() const { return v.index() == 0; }
  bool is_bool() const { return v.index() == 1; }
  bool is_number() const { return v.index() == 2; }
  bool is_string() const { return v.index() == 3; }
  bool is_array() const { return v.index() == 4; }
  bool is_object() const { return v.index() == 5; }
  const Number& number() const { return std::get<Number>(v); }
  const std::string& string() const { return std::get<std::string>(v); }
  const Array& array() const { return std::get<Array>(v); }
  const Object& object() const { return std::get<Object>(v); }
  // The member of an object, or null when absent or when this is no object.
  const Json* find(std::string_view name) const;
  Json* find(std::string_view name);
};

// A text that is not JSON, or one beyond the reader's limits; what() says where and why.
class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Limits {
  std::size_t max_depth = 64;          // nested arrays and objects
  std::size_t max_values = 4'000'000;  // every value counts one
};

// Reads a whole JSON text (RFC 8259): UTF-8 only, no lone surrogates, nothing after the value.
Json parse(std::string_view text, const Limits& limits = {});

// Writers into `out`: a string with the escapes JSON needs (texts stay UTF-8 as they are).
void write_string(std::string& out, std::string_view s);

}  // namespace vemmo::json
