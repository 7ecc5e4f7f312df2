// Owning handle of a Tcl value, and conversions between our UTF-8 text and Tcl's own form.
#pragma once

#include <tcl.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vemmo::tk {

// Converts standard UTF-8 to a new Tcl object. Tcl 8.6 keeps NUL and characters outside the
// Basic Multilingual Plane in its own encoding, so such text goes through the encoding layer.
Tcl_Obj* new_string_obj(std::string_view utf8);
// Reads a Tcl object's text back as standard UTF-8.
std::string to_utf8(Tcl_Obj* obj);

// Holds one reference to a Tcl_Obj for as long as it lives.
class Obj {
 public:
  Obj() = default;
  explicit Obj(Tcl_Obj* raw) : obj_(raw) { incr(); }  // adopts with its own reference
  Obj(const char* s) : Obj(new_string_obj(s)) {}
  Obj(const std::string& s) : Obj(new_string_obj(s)) {}
  Obj(std::string_view s) : Obj(new_string_obj(s)) {}
  Obj(int i) : Obj(Tcl_NewIntObj(i)) {}
  Obj(long i) : Obj(Tcl_NewWideIntObj(i)) {}
  Obj(long long i) : Obj(Tcl_NewWideIntObj(i)) {}
  Obj(double d) : Obj(Tcl_NewDoubleObj(d)) {}
  Obj(const std::vector<double>& v);
  Obj(const std::vector<int>& v);
  Obj(const std::vector<std::string>& v);
  Obj(const std::vector<Obj>& v);
  Obj(std::initializer_list<Obj> v) : Obj(std::vector<Obj>(v)) {}

  Obj(const Obj& o) : obj_(o.obj_) { incr(); }
  Obj(Obj&& o) noexcept : obj_(o.obj_) { o.obj_ = nullptr; }
  Obj& operator=(Obj o) noexcept {
    std::swap(obj_, o.obj_);
    return *this;
  }
  ~Obj() {
    if (obj_) Tcl_DecrRefCount(obj_);
  }

  Tcl_Obj* get() const { return obj_; }
  explicit operator bool() const { return obj_ != nullptr; }
  std::string str() const { return obj_ ? to_utf8(obj_) : std::string(); }

 private:
  void incr() {
    if (obj_) Tcl_IncrRefCount(obj_);
  }
  Tcl_Obj* obj_ = nullptr;
};

using Args = std::vector<Obj>;

// A word of a hot call, built once per string literal and shared: Tcl keeps the parsed form
// (an option index, a font) on the object, so reusing it saves that work on every call.
// Only for string literals, whose address identifies them for the whole run.
const Obj& lit(const char* literal);

// A short text (the character or two a vertical row draws), shared by every item that shows
// it: a sheet shows the same few thousand characters again and again.
Obj short_text(std::string_view utf8);

}  // namespace vemmo::tk
