// Tcl value handles and text conversion.
#include "app/tk/obj.h"

#include <cstring>
#include <unordered_map>

namespace vemmo::tk {

namespace {

// Looked up once on first use and kept for the rest of the run.
Tcl_Encoding utf8_encoding() {
  static Tcl_Encoding enc = Tcl_GetEncoding(nullptr, "utf-8");
  return enc;
}

// Plain text (no NUL, nothing beyond the BMP) has the same bytes in both forms.
bool needs_external(std::string_view s) {
  // A byte of 0xF0 or above can only start a four-byte sequence, that is a character beyond the
  // BMP; that and any NUL send the text through the encoding.
  for (unsigned char c : s)
    if (c == 0 || c >= 0xF0) return true;
  return false;
}

// Looks for the two forms only Tcl's internal text uses: C0 80 for NUL, and ED followed by A0 or
// above for the surrogate halves of characters beyond the BMP. Text with neither is copied as it
// is.
bool has_tcl_special(const char* s, int len) {
  for (int i = 0; i < len; ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == 0xC0 && i + 1 < len && static_cast<unsigned char>(s[i + 1]) == 0x80) return true;
    if (c == 0xED && i + 1 < len && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return true;
  }
  return false;
}

}  // namespace

Tcl_Obj* new_string_obj(std::string_view utf8) {
  if (!needs_external(utf8)) return Tcl_NewStringObj(utf8.data(), static_cast<int>(utf8.size()));
  Tcl_DString ds;
  Tcl_ExternalToUtfDString(utf8_encoding(), utf8.data(), static_cast<int>(utf8.size()), &ds);
  Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&ds), Tcl_DStringLength(&ds));
  Tcl_DStringFree(&ds);
  return obj;
}

std::string to_utf8(Tcl_Obj* obj) {
  int len = 0;
  const char* s = Tcl_GetStringFromObj(obj, &len);
  if (!has_tcl_special(s, len)) return std::string(s, static_cast<size_t>(len));
  Tcl_DString ds;
  Tcl_UtfToExternalDString(utf8_encoding(), s, len, &ds);
  std::string out(Tcl_DStringValue(&ds), static_cast<size_t>(Tcl_DStringLength(&ds)));
  Tcl_DStringFree(&ds);
  return out;
}

// Only texts of at most 16 bytes are shared. Once 16384 distinct texts are held, the whole cache
// is dropped at once; handles callers already hold stay valid.
Obj short_text(std::string_view utf8) {
  static std::unordered_map<std::string, Obj> texts;
  // Longer texts are rare and seldom repeat: they are not kept.
  if (utf8.size() > 16) return Obj(utf8);
  std::string key(utf8);
  if (auto it = texts.find(key); it != texts.end()) return it->second;
  // Bounded: nothing else limits how many different texts a session shows.
  if (texts.size() >= 1 << 14) texts.clear();
  return texts.emplace(std::move(key), Obj(utf8)).first->second;
}

// Keyed by the pointer, not the text, so equal literals at different addresses get separate
// entries.
const Obj& lit(const char* literal) {
  static std::unordered_map<const char*, Obj> words;
  auto it = words.find(literal);
  if (it == words.end()) it = words.emplace(literal, Obj(literal)).first;
  return it->second;
}

namespace {
// Tcl_NewListObj takes a reference to each element, so the fresh objects from make end up owned by
// the list.
template <typename V, typename F>
Tcl_Obj* make_list(const V& v, F make) {
  std::vector<Tcl_Obj*> elems;
  elems.reserve(v.size());
  for (const auto& e : v) elems.push_back(make(e));
  return Tcl_NewListObj(static_cast<int>(elems.size()), elems.data());
}
}  // namespace

Obj::Obj(const std::vector<double>& v)
    : Obj(make_list(v, [](double d) { return Tcl_NewDoubleObj(d); })) {}
Obj::Obj(const std::vector<int>& v) : Obj(make_list(v, [](int i) { return Tcl_NewIntObj(i); })) {}
Obj::Obj(const std::vector<std::string>& v)
    : Obj(make_list(v, [](const std::string& s) { return new_string_obj(s); })) {}
// The existing objects are shared, not copied; the list adds its own reference to each.
Obj::Obj(const std::vector<Obj>& v) : Obj(make_list(v, [](const Obj& o) { return o.get(); })) {}

}  // namespace vemmo::tk
