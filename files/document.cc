// The document file mapping: registry and settings to the top-level dictionary and back.
#include "files/document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <type_traits>
#include <utility>

#include "files/file_io.h"
#include "files/pickle_reader.h"
#include "files/pickle_writer.h"
#include "model/memo_text.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"
#include "text/unicode.h"

namespace vemmo {

// The message shown depends on the kind alone. The technical detail and the user's words for a
// broken bound (limit, "" when none) are kept beside it.
DocumentError::DocumentError(Kind kind, std::string detail, std::string limit)
    : std::runtime_error(kind == Kind::kUnreadable ? kUnreadableText : kWrongShapeText),
      kind_(kind),
      detail_(std::move(detail)),
      limit_(std::move(limit)) {}

// Settings are rebuilt from a loaded document, for instance to write it again. Anything the file
// lacked keeps DocumentSettings' defaults.
DocumentSettings LoadedDocument::settings() const {
  DocumentSettings s;
  s.absidnow = absidnow;
  if (dispfontname) s.dispfontname = *dispfontname;
  // The sheet size is taken only as a pair, as loading takes it.
  if (xmax && ymax) {
    s.xmax = *xmax;
    s.ymax = *ymax;
  }
  if (boxstyles) s.boxstyles = *boxstyles;
  s.datestyle = datestyle;
  s.diagram = diagram;
  return s;
}

namespace {

using Limits = DocumentLimits;

// Being [[noreturn]], it can end a function that returns a value, as object_from_value does.
[[noreturn]] void wrong_shape(const std::string& why, const std::string& limit = "") {
  throw DocumentError(DocumentError::Kind::kWrongShape, why, limit);
}

// The bounds a document made in the editor can meet, as the user is told of them.
const std::string kTextBytesLimit = "1つの文字列は" + std::to_string(Limits::max_text_bytes) +
                                    "バイト（全角でおよそ" +
                                    std::to_string(Limits::max_text_bytes / 3) + "文字）まで";
const std::string kTextRowsLimit = "1つの文字列は" + std::to_string(Limits::max_rows) +
                                   "行まで（縦書きの1列は" + std::to_string(Limits::max_rows) +
                                   "文字まで）";
const std::string kDocumentRowsLimit =
    "文書全体の文字列は" + std::to_string(Limits::max_document_rows) + "行まで";
// Shifting by 20 gives the document byte bound in whole MB, rounded down.
const std::string kDocumentBytesLimit =
    "文書全体の文字列は" + std::to_string(Limits::max_document_text_bytes >> 20) + "MBまで";
const std::string kObjectsLimit =
    "1つの文書のボックス・接続線・メモは合わせて" + std::to_string(Limits::max_objects) + "個まで";
const std::string kFontsLimit =
    "1つの文書のフォントの種類は" + std::to_string(Limits::max_fonts) + "まで";
const std::string kColorsLimit =
    "1つの文書の色の種類は" + std::to_string(Limits::max_colors) + "まで";
const std::string kDashLimit = "破線パターンは1〜" + std::to_string(Limits::max_dash_value) +
                               "の数" + std::to_string(Limits::max_dash) + "個まで";
const std::string kSizeLimit = "文字サイズは" + std::to_string(Limits::min_font_size) + "〜" +
                               std::to_string(Limits::max_font_size) + "まで";

// ---- Stored values that a field can take without losing anything or an undefined conversion

// A whole number within [lo, hi]: an int, a bool, or a float (its fraction is dropped, as the
// field conversion drops it).
bool whole_within(const Value& v, double lo, double hi) {
  // A bool stands for 0 or 1, so it fits only when the range holds both.
  if (v.is_bool()) return lo <= 0 && hi >= 1;
  if (v.is_int()) {
    const auto i = v.as_int();
    return static_cast<double>(i) >= lo && static_cast<double>(i) <= hi;
  }
  if (v.is_float()) {
    // The fraction is dropped before the test, so 3.7 is tested as 3. NaN and infinities fail
    // isfinite.
    const double f = std::trunc(v.as_float());
    return std::isfinite(f) && f >= lo && f <= hi;
  }
  return false;
}

constexpr double kInt64Low = -0x1p63;
// Converting a double of 2^63 or more to int64 is undefined, so every integral bound stops at the
// double just below it.
constexpr double kInt64High = 0x1p63 - 1024;  // the largest double below 2^63

bool font_fits(const Value& v);

template <typename T>
bool fits(const Value& v) {
  if constexpr (std::is_same_v<T, Value>) {
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    // A bool field takes any whole number in int64 range; only the range is checked, not whether
    // it is 0 or 1.
    return whole_within(v, kInt64Low, kInt64High);
  } else if constexpr (std::is_integral_v<T>) {
    // T's own bounds are capped at the int64 ones. For int the range is [-2147483648, 2147483647].
    return whole_within(v, std::max<double>(kInt64Low, std::numeric_limits<T>::min()),
                        std::min<double>(kInt64High, std::numeric_limits<T>::max()));
  } else if constexpr (std::is_floating_point_v<T>) {
    return v.is_number();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return v.is_str();
  } else if constexpr (std::is_same_v<T, FontDesc>) {
    return font_fits(v);
  } else if constexpr (std::is_same_v<T, Columns>) {
    // "" stands for columns never made; any other text would be dropped on the next save.
    return (v.is_str() && v.as_str().empty()) || fits<std::vector<std::string>>(v);
  } else {  // a vector
    // Each element of a list or tuple must fit the element type; an empty one fits.
    if (!v.is_list() && !v.is_tuple()) return false;
    for (const Value& e : v.items())
      if (!fits<typename T::value_type>(e)) return false;
    return true;
  }
}

bool font_fits(const Value& v) {
  // A font stored as text is taken only when it is empty.
  if (v.is_str()) return v.as_str().empty();
  if (!v.is_list() && !v.is_tuple()) return false;
  const auto& items = v.items();
  // A font is a list or tuple: a family string, a size that fits int, then any number of strings.
  // For example ("Serif", 12, "bold").
  if (items.size() < 2 || !items[0].is_str() || !fits<int>(items[1])) return false;
  for (std::size_t i = 2; i < items.size(); ++i)
    if (!items[i].is_str()) return false;
  return true;
}

// Visits an object's fields and notes the first stored one that its field cannot take.
class FieldCheck {
 public:
  explicit FieldCheck(const Dict& state) : cursor_(state) {}
  template <typename T>
  void operator()(const char* name, T&) {
    // Each field is checked against its declared type; an optional field against its inner type.
    check<T>(name);
  }
  template <typename T>
  void operator()(const char* name, std::optional<T>&) {
    check<T>(name);
  }
  const char* bad = nullptr;

 private:
  template <typename T>
  void check(const char* name) {
    // Only the first bad field is noted; once one is found, the rest are skipped.
    if (bad != nullptr) return;
    // A negative index means the field is not stored. It passes, and the object keeps that field's
    // default.
    const std::ptrdiff_t i = cursor_.find(name);
    if (i >= 0 && !fits<T>(cursor_.state().items[static_cast<std::size_t>(i)].second)) bad = name;
  }
  detail::FieldCursor cursor_;
};

template <typename T>
void check_fields(const Instance& inst) {
  // The default-made object only supplies the field names and types to fields(); its values are
  // never read.
  T blank;
  FieldCheck check(inst.state);
  blank.fields(check);
  if (check.bad != nullptr) wrong_shape(inst.name + ": field " + check.bad);
}

// ---- Values that reach the canvas

// Counts what the objects' texts and styles will ask of the canvas, for the whole document.
class DrawBudget {
 public:
  // Texts are drawn a row (split at line feeds) or, in address columns, a word (split at runs
  // of white space) per item.
  using Split = TextSplit;
  // The bounds for one text are tested first, then the running totals for the whole document.
  void text(const std::string& s, const std::string& what, Split split = Split::kRows) {
    if (s.size() > Limits::max_text_bytes) wrong_shape(what + ": text too long", kTextBytesLimit);
    // With kRows, "a\nb\nc" counts as 3 items.
    const std::size_t rows = text_items(s, split);
    if (rows > Limits::max_rows) wrong_shape(what + ": too many rows", kTextRowsLimit);
    rows_ += rows;
    bytes_ += s.size();
    // The totals add up over every object checked through this budget. document_from_value uses
    // one budget for the whole file.
    if (rows_ > Limits::max_document_rows)
      wrong_shape("too many rows of text in the document", kDocumentRowsLimit);
    if (bytes_ > Limits::max_document_text_bytes)
      wrong_shape("too much text in the document", kDocumentBytesLimit);
  }
  void columns(const Columns& c, const std::string& what, Split split = Split::kRows) {
    for (const auto& col : c.cols) text(col, what, split);
  }
  void font(const FontDesc& f, const std::string& what) {
    // A font that is not set is neither checked nor counted.
    if (!f.set) return;
    if (!family_ok(f.family)) wrong_shape(what + ": font family");
    if (!size_ok(f.size)) wrong_shape(what + ": font size", kSizeLimit);
    // The key joins family, size and the b/i flags, so the same family and size in bold counts as
    // another font. For example "Serif\n12b".
    fonts_.insert(f.family + '\n' + std::to_string(f.size) + (f.bold ? "b" : "") +
                  (f.italic ? "i" : ""));
    if (fonts_.size() > Limits::max_fonts)
      wrong_shape("too many fonts in the document", kFontsLimit);
  }
  void color(const std::string& c) {
    // Distinct colours are counted, and the empty colour counts too. The set becomes
    // LoadedDocument::colors.
    colors_.insert(c);
    if (colors_.size() > Limits::max_colors)
      wrong_shape("too many colours in the document", kColorsLimit);
  }
  const std::set<std::string>& colors() const { return colors_; }

  // The toolkit reads a font description that starts with "-" or "*" as options or a pattern.
  // Family names are short; a long one would only slow the font lookup and the messages.
  static bool family_ok(const std::string& family) {
    // An empty family passes, as it has no first character to test.
    return family.size() <= Limits::max_family_bytes &&
           (family.empty() || (family[0] != '-' && family[0] != '*'));
  }
  static bool size_ok(int size) {
    return size >= Limits::min_font_size && size <= Limits::max_font_size;
  }

 private:
  std::size_t rows_ = 0;
  std::size_t bytes_ = 0;
  std::set<std::string> fonts_;
  std::set<std::string> colors_;
};

bool coordinates_ok(const std::vector<double>& c) {
  // NaN and infinities are refused, as are values beyond max_coordinate. An empty vector passes.
  for (double x : c)
    if (!std::isfinite(x) || std::abs(x) > Limits::max_coordinate) return false;
  return true;
}

bool width_ok(int w) {
  // A width of zero is allowed.
  return w >= 0 && w <= Limits::max_width;
}

// The toolkit refuses dash values outside 1..255.
bool dash_ok(const std::vector<int>& d) {
  // An empty dash pattern passes.
  if (d.size() > Limits::max_dash) return false;
  for (int x : d)
    if (x < 1 || x > Limits::max_dash_value) return false;
  return true;
}

void check_box(const Vemmo& b, DrawBudget& budget) {
  const std::string what = "box " + std::to_string(b.absid);
  // kukei must hold exactly four coordinates. skukei may be empty or hold four.
  if (b.kukei.size() != 4 || !coordinates_ok(b.kukei)) wrong_shape(what + ": kukei");
  if ((!b.skukei.empty() && b.skukei.size() != 4) || !coordinates_ok(b.skukei))
    wrong_shape(what + ": skukei");
  if (!dash_ok(b.dashptn) || !dash_ok(b.diagptrn)) wrong_shape(what + ": outline", kDashLimit);
  if (!width_ok(b.outlinewidth) || !width_ok(b.diagwidth)) wrong_shape(what + ": outline");
  for (int size : {b.size_zoku, b.size_name, b.size_birth, b.size_die, b.size_addr})
    if (!DrawBudget::size_ok(size)) wrong_shape(what + ": text size", kSizeLimit);
  for (const FontDesc* f : {&b.zokufont, &b.namefont, &b.birthfont, &b.diefont, &b.addrfont})
    budget.font(*f, what);
  for (const std::string* t :
       {&b.zoku, &b.name, &b.birth, &b.die, &b.addr, &b.tate_zoku, &b.tate_birth, &b.tate_die})
    budget.text(*t, what);
  budget.columns(b.tate_name, what);
  // Address columns are counted by words, not by rows.
  budget.columns(b.tate_addr, what, DrawBudget::Split::kWords);
  for (const std::string* c : {&b.zoku_color, &b.name_color, &b.birth_color, &b.die_color,
                               &b.addr_color, &b.outline_color, &b.bg_color, &b.diagcolor})
    budget.color(*c);
}

void check_line(const Setsuzoku& l, DrawBudget& budget) {
  const std::string what = "line " + std::to_string(l.absid);
  // Only "fuhu" and "oyako" are known line kinds.
  if (l.twoof != "fuhu" && l.twoof != "oyako") wrong_shape(what + ": twoof");
  if (l.frtoids.size() != 2) wrong_shape(what + ": frtoids");
  // linecoords must be whole points: at least two, at most max_line_points. Six numbers, for
  // example, are three points.
  if (l.linecoords.size() < 4 || l.linecoords.size() % 2 != 0 ||
      l.linecoords.size() > 2 * Limits::max_line_points || !coordinates_ok(l.linecoords))
    wrong_shape(what + ": linecoords");
  // The width grows by one under the pointer.
  if (!dash_ok(l.dash_ptrn)) wrong_shape(what + ": style", kDashLimit);
  if (!width_ok(l.line_width)) wrong_shape(what + ": style");
  budget.color(l.line_color);
}

void check_memo(const MemoText& m, DrawBudget& budget) {
  const std::string what = "memo " + std::to_string(m.absid);
  // A memo's coords are a single point.
  if (m.coords.size() != 2 || !coordinates_ok(m.coords)) wrong_shape(what + ": coords");
  if (!DrawBudget::size_ok(m.memo_size)) wrong_shape(what + ": text size", kSizeLimit);
  budget.font(m.memofont, what);
  budget.text(m.memo, what);
  budget.columns(m.tatememo, what);
  budget.color(m.memo_color);
}

// A whole number that an id can hold, as Python peers may write it: an int, or a float
// without a fraction.
std::optional<std::int64_t> whole_number(const Value& v) {
  if (v.is_int()) return v.as_int();
  // A float is taken only without a fraction and within int64: 5.0 gives 5, 5.5 gives nothing.
  if (v.is_float() && std::trunc(v.as_float()) == v.as_float() &&
      whole_within(v, kInt64Low, kInt64High))
    return static_cast<std::int64_t>(v.as_float());
  return std::nullopt;
}

// `earlier` is only ever set to true here: when a box has no memoids or a memo has no boxid.
std::shared_ptr<DocObject> object_from_value(const Value& v, bool& earlier, DrawBudget& budget) {
  if (!v.is_instance()) wrong_shape("registry entry without an object");
  const Instance& inst = v.as_instance();
  const Dict& state = inst.state;
  try {
    if (inst.name == "Vemmo") {
      // Fields are checked before from_value, so a value a field cannot take is refused under the
      // field's name.
      check_fields<Vemmo>(inst);
      auto b = Vemmo::from_value(v);
      if (b->type != "box") wrong_shape("Vemmo of type " + b->type);
      if (!state.find("memoids")) earlier = true;
      check_box(*b, budget);
      return b;
    }
    if (inst.name == "Setsuzoku") {
      check_fields<Setsuzoku>(inst);
      auto l = Setsuzoku::from_value(v);
      if (l->type != "line") wrong_shape("Setsuzoku of type " + l->type);
      check_line(*l, budget);
      return l;
    }
    if (inst.name == "MemoText") {
      check_fields<MemoText>(inst);
      // boxid may be absent or None; any other value must fit an Absid.
      if (const Value* boxid = state.find("boxid");
          boxid && !boxid->is_none() && !fits<Absid>(*boxid))
        wrong_shape("MemoText: field boxid");
      auto m = MemoText::from_value(v);
      if (m->type != "memo") wrong_shape("MemoText of type " + m->type);
      if (!state.find("boxid")) earlier = true;
      check_memo(*m, budget);
      return m;
    }
  } catch (const DocumentError&) {
    throw;
  } catch (const std::exception&) {
    wrong_shape(inst.name + ": a field of the wrong kind");
  }
  // Any other class is refused, named with its module.
  wrong_shape("object of class " + inst.module + "." + inst.name);
}

// ---- Values beyond the dialogs, taken as the nearest they offer

void clamp_size(int& size) {
  // Only the upper bound is lowered here; the earlier checks have already refused sizes and widths
  // below their bounds.
  size = std::min(size, DialogLimits::max_font_size);
}
void clamp_font(FontDesc& f) {
  if (f.set) clamp_size(f.size);
}
void clamp_width(int& width) {
  width = std::min(width, DialogLimits::max_width);
}

// This runs on objects that passed the checks, and brings values above what the dialogs offer down
// to the dialogs' maximum.
void within_dialogs(DocObject& obj) {
  if (auto* b = dynamic_cast<Vemmo*>(&obj)) {
    for (int* size : {&b->size_zoku, &b->size_name, &b->size_birth, &b->size_die, &b->size_addr})
      clamp_size(*size);
    for (FontDesc* f : {&b->zokufont, &b->namefont, &b->birthfont, &b->diefont, &b->addrfont})
      clamp_font(*f);
    clamp_width(b->outlinewidth);
    clamp_width(b->diagwidth);
  } else if (auto* l = dynamic_cast<Setsuzoku*>(&obj)) {
    clamp_width(l->line_width);
  } else if (auto* m = dynamic_cast<MemoText*>(&obj)) {
    clamp_size(m->memo_size);
    clamp_font(m->memofont);
  }
}

void within_dialogs(BoxStyleRecord& r) {
  for (TextStyle& t : r.texts) clamp_size(t.size);
  clamp_width(r.outlinewidth);
  clamp_width(r.diagwidth);
}

// ---- Identities and links between the objects

class ObjectIndex {
 public:
  explicit ObjectIndex(const std::vector<RegistryEntry>& entries) {
    by_absid_.reserve(entries.size());
    for (const auto& e : entries) {
      // An entry's absid must equal its object's own absid.
      if (e.absid != e.obj->absid)
        wrong_shape("entry " + std::to_string(e.absid) + " holds object " +
                    std::to_string(e.obj->absid));
      // The next absid handed out, one past the largest, must still be one a file may hold.
      if (e.absid < 1 || e.absid >= Limits::max_absid)
        wrong_shape("absid " + std::to_string(e.absid) + " out of range");
      // The raw pointers belong to the entries' shared_ptrs, so the index is valid only while
      // those entries live.
      by_absid_.emplace_back(e.absid, e.obj.get());
    }
    // Sorting makes find a binary search and puts duplicates side by side. Absids 3, 5, 5 are
    // refused at the second 5.
    std::sort(by_absid_.begin(), by_absid_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < by_absid_.size(); ++i)
      if (by_absid_[i].first == by_absid_[i - 1].first)
        wrong_shape("absid " + std::to_string(by_absid_[i].first) + " used twice");
  }
  const DocObject* find(Absid aid) const {
    auto it = std::lower_bound(by_absid_.begin(), by_absid_.end(), aid,
                               [](const auto& e, Absid a) { return e.first < a; });
    return it != by_absid_.end() && it->first == aid ? it->second : nullptr;
  }
  bool is(Absid aid, const char* type) const {
    const DocObject* o = find(aid);
    return o != nullptr && o->type == type;
  }
  // On an empty document this gives 0.
  Absid largest() const { return by_absid_.empty() ? 0 : by_absid_.back().first; }

 private:
  std::vector<std::pair<Absid, const DocObject*>> by_absid_;
};

void drop_unless(std::vector<Absid>& ids, const ObjectIndex& index, const char* type) {
  // Ids that name no object of the type are removed; the others keep their order.
  std::erase_if(ids, [&](Absid aid) { return !index.is(aid, type); });
}

// A marriage line joins two boxes; a parent-child line a box and a box or a marriage line.
void check_links(std::vector<RegistryEntry>& entries, const ObjectIndex& index) {
  // A box's or line's stale references to lines and memos are dropped quietly. A line end that
  // names nothing refuses the file.
  for (auto& e : entries) {
    if (auto* b = dynamic_cast<Vemmo*>(e.obj.get())) {
      drop_unless(b->lineids, index, "line");
      drop_unless(b->memoids, index, "memo");
    } else if (auto* l = dynamic_cast<Setsuzoku*>(e.obj.get())) {
      const std::string what = "line " + std::to_string(l->absid);
      int boxes = 0, marriages = 0;
      for (Absid end : l->frtoids) {
        const DocObject* o = index.find(end);
        if (o == nullptr)
          wrong_shape(what + " ends at " + std::to_string(end) + ", not in the file");
        if (o->type == "box") ++boxes;
        // An end counts as a marriage when it is another line of kind "fuhu". m != l keeps a line
        // that ends at itself from counting.
        if (const auto* m = dynamic_cast<const Setsuzoku*>(o); m && m != l && m->twoof == "fuhu")
          ++marriages;
      }
      const bool ok =
          l->twoof == "fuhu" ? boxes == 2 : boxes == 2 || (boxes == 1 && marriages == 1);
      if (!ok) wrong_shape(what + " joins objects of the wrong kind");
      drop_unless(l->lineids, index, "line");
    } else if (auto* m = dynamic_cast<MemoText*>(e.obj.get())) {
      // A memo whose box is gone is kept, detached from any box.
      if (m->boxid && !index.is(*m->boxid, "box")) m->boxid.reset();
    }
  }
}

BoxStyleRecord box_styles_from(const Value& v, DrawBudget& budget) {
  // Every number of the record goes into an int.
  std::vector<const Value*> todo{&v};
  while (!todo.empty()) {
    const Value* x = todo.back();
    todo.pop_back();
    if (x->is_list() || x->is_tuple()) {
      for (const Value& e : x->items()) todo.push_back(&e);
    } else if (x->is_number() && !fits<int>(*x)) {
      wrong_shape("\"boxstyles\" holds a number out of range");
    }
  }
  BoxStyleRecord r;
  try {
    r = box_style_from_value(v);
  } catch (const std::exception&) {
    wrong_shape("\"boxstyles\" is no box style record");
  }
  for (const TextStyle& t : r.texts)
    if (!DrawBudget::size_ok(t.size)) wrong_shape("\"boxstyles\" has a bad text size", kSizeLimit);
  if (!dash_ok(r.dashptn) || !dash_ok(r.diagptrn))
    wrong_shape("\"boxstyles\" has a bad outline", kDashLimit);
  if (!width_ok(r.outlinewidth) || !width_ok(r.diagwidth))
    wrong_shape("\"boxstyles\" has a bad outline");
  // The record's colours count toward the same document-wide limit as the objects' colours.
  for (const auto& c : r.colors) budget.color(c);
  budget.color(r.diagcolor);
  return r;
}

}  // namespace

Value object_file_value(const DocObject& obj) {
  if (const auto* b = dynamic_cast<const Vemmo*>(&obj)) return b->to_value();
  if (const auto* l = dynamic_cast<const Setsuzoku*>(&obj)) return l->to_value();
  if (const auto* m = dynamic_cast<const MemoText*>(&obj)) {
    // A memo's keep value that is not already bytes is stored as the pickled bytes of that value.
    Value v = m->to_value(true);
    if (Value* keep = v.as_instance().state.find("keep"); keep && !keep->is_bytes())
      *keep = Bytes{pickle_dumps(*keep)};
    return v;
  }
  // Other types throw std::invalid_argument, not DocumentError.
  throw std::invalid_argument("object of type " + obj.type + " has no document class");
}

// Each entry is written as [object, cid, absid]. The top keys follow a fixed order, and datestyle
// and diagram are present only when set.
Value document_value(const std::vector<RegistryEntry>& vemmolist, const DocumentSettings& s) {
  List entries;
  entries.items.reserve(vemmolist.size());
  for (const auto& e : vemmolist) {
    if (!e.obj) throw std::invalid_argument("registry entry without an object");
    entries.items.emplace_back(
        List{{object_file_value(*e.obj), Value(std::int64_t{e.cid}), Value(e.absid)}});
  }
  Dict top;
  top.items.reserve(6);
  top.items.emplace_back(Value("vemmolist"), std::move(entries));
  top.items.emplace_back(Value("absidnow"), Value(s.absidnow));
  top.items.emplace_back(Value("dispfontname"), Value(s.dispfontname));
  // The sheet size is stored rounded to the nearest whole number: 1200.6 becomes 1201.
  top.items.emplace_back(Value("xmax"), Value(static_cast<std::int64_t>(std::llround(s.xmax))));
  top.items.emplace_back(Value("ymax"), Value(static_cast<std::int64_t>(std::llround(s.ymax))));
  top.items.emplace_back(Value("boxstyles"), to_value(s.boxstyles));
  if (s.datestyle) top.items.emplace_back(Value("datestyle"), date_style_value(*s.datestyle));
  if (s.diagram) top.items.emplace_back(Value("diagram"), Value(diagram_word(*s.diagram)));
  return top;
}

namespace {
// "typed" is the word for no calendar at all, the nullopt value.
constexpr std::pair<std::optional<wareki::Calendar>, const char*> kCalendarWords[] = {
    {wareki::Calendar::kWareki, "wareki"}, {wareki::Calendar::kSeireki, "seireki"},
    {std::nullopt, "typed"}};
constexpr std::pair<wareki::Numerals, const char*> kNumeralWords[] = {
    {wareki::Numerals::kArabic, "arabic"}, {wareki::Numerals::kKanji, "kanji"},
    {wareki::Numerals::kDaiji, "daiji"}};
}  // namespace

Value date_style_value(const wareki::DateStyle& style) {
  Dict d;
  for (const auto& [c, word] : kCalendarWords)
    if (c == style.calendar) d.set("calendar", word);
  for (const auto& [n, word] : kNumeralWords)
    if (n == style.numerals) d.set("numerals", word);
  return d;
}

std::optional<wareki::DateStyle> date_style_from_value(const Value& v) {
  if (!v.is_dict()) return std::nullopt;
  const Value* calendar = v.as_dict().find("calendar");
  const Value* numerals = v.as_dict().find("numerals");
  if (calendar == nullptr || numerals == nullptr || !calendar->is_str() || !numerals->is_str())
    return std::nullopt;
  // Unknown words give no style rather than an error. "wareki" with a numeral word not in the
  // table gives nullopt.
  std::optional<wareki::DateStyle> style;
  for (const auto& [c, cword] : kCalendarWords)
    for (const auto& [n, nword] : kNumeralWords)
      if (calendar->as_str() == cword && numerals->as_str() == nword)
        style = wareki::DateStyle{c, n};
  return style;
}

std::string dumps_document(const std::vector<RegistryEntry>& vemmolist, const DocumentSettings& s) {
  return pickle_dumps(document_value(vemmolist, s));
}

// The steps run in order: the required keys, absidnow, every entry, clamping, the index and links,
// then the optional settings.
LoadedDocument document_from_value(const Value& top) {
  if (!top.is_dict()) wrong_shape("the stream holds no dictionary");
  const Dict& d = top.as_dict();
  const Value* list = d.find("vemmolist");
  const Value* absidnow = d.find("absidnow");
  if (list == nullptr) wrong_shape("no \"vemmolist\"");
  if (absidnow == nullptr) wrong_shape("no \"absidnow\"");

  LoadedDocument doc;
  auto n = whole_number(*absidnow);
  // absidnow must be a whole number from 0 to max_absid.
  if (!n || *n < 0 || *n > Limits::max_absid) wrong_shape("\"absidnow\" is no whole number");
  doc.absidnow = *n;

  if (!list->is_list()) wrong_shape("\"vemmolist\" is no list");
  const auto& items = list->as_list().items;
  // The object count is checked before any object is converted.
  if (items.size() > Limits::max_objects)
    wrong_shape("more objects than a document may hold", kObjectsLimit);
  DrawBudget budget;
  doc.vemmolist.reserve(items.size());
  for (const auto& entry : items) {
    // Each entry is a list or tuple of three: object, canvas id, absid.
    if (!(entry.is_list() || entry.is_tuple()) || entry.items().size() != 3)
      wrong_shape("a registry entry is no list of three");
    const auto& e = entry.items();
    auto cid = whole_number(e[1]);
    auto aid = whole_number(e[2]);
    if (!cid || !aid) wrong_shape("a registry entry without ids");
    doc.vemmolist.push_back(RegistryEntry{object_from_value(e[0], doc.earlier_version, budget),
                                          static_cast<CanvasId>(*cid), static_cast<Absid>(*aid)});
  }
  for (auto& e : doc.vemmolist) within_dialogs(*e.obj);
  const ObjectIndex index(doc.vemmolist);
  // After the links, an absidnow not above the largest absid becomes one past it: stored 3 with
  // largest 7 becomes 8. ObjectIndex keeps every absid below max_absid, so the result stays within
  // range.
  check_links(doc.vemmolist, index);
  // No absid is ever handed out twice.
  if (doc.absidnow <= index.largest()) doc.absidnow = index.largest() + 1;

  if (const Value* f = d.find("dispfontname")) {
    // dispfontname is optional, but when present it must be a family that family_ok accepts.
    if (!f->is_str() || !DrawBudget::family_ok(f->as_str()))
      wrong_shape("\"dispfontname\" is no font family");
    doc.dispfontname = f->as_str();
  }
  for (auto [key, slot] : {std::pair{"xmax", &doc.xmax}, std::pair{"ymax", &doc.ymax}}) {
    if (const Value* v = d.find(key)) {
      if (!v->is_int() && !v->is_float()) wrong_shape(std::string("\"") + key + "\" is no number");
      const double x = v->as_number();
      // Written as !(x > 0 && …), the test also refuses NaN, since every comparison with NaN is
      // false.
      if (!(x > 0 && x <= Limits::max_sheet))
        wrong_shape(std::string("\"") + key + "\" is out of range");
      *slot = x;
    }
  }
  if (const Value* s = d.find("boxstyles")) {
    // boxstyles shares the budget, so its colours count toward the document's colour limit.
    doc.boxstyles = box_styles_from(*s, budget);
    within_dialogs(*doc.boxstyles);
  }
  // A datestyle that cannot be read leaves the style unset. A diagram value is read only when it
  // is a string.
  if (const Value* s = d.find("datestyle")) doc.datestyle = date_style_from_value(*s);
  if (const Value* k = d.find("diagram"); k && k->is_str()) doc.diagram = diagram_from_word(k->as_str());
  // These are the distinct colours, in sorted order, for the toolkit to judge before anything is
  // drawn.
  doc.colors.assign(budget.colors().begin(), budget.colors().end());
  return doc;
}

LoadedDocument loads_document(std::string_view bytes) {
  Value top;
  try {
    // Range errors become a wrong shape with the bounds' message; any other pickle error makes the
    // file unreadable.
    top = pickle_loads(bytes, ReaderPolicy::document());
  } catch (const PickleRangeError& e) {
    throw DocumentError(DocumentError::Kind::kWrongShape, e.what());
  } catch (const PickleError& e) {
    throw DocumentError(DocumentError::Kind::kUnreadable, e.what());
  }
  return document_from_value(top);
}

LoadedDocument read_document(const std::string& path) {
  std::string bytes;
  try {
    // A file that cannot be read becomes an unreadable document.
    bytes = read_file(path);
  } catch (const FileError& e) {
    throw DocumentError(DocumentError::Kind::kUnreadable, e.what());
  }
  return loads_document(bytes);
}

void write_document(const std::string& path, const std::vector<RegistryEntry>& vemmolist,
                    const DocumentSettings& s, bool backup) {
  // The bytes are read back through the same loader Open uses, before anything touches the file on
  // disk.
  const std::string bytes = dumps_document(vemmolist, s);
  // A file that Open refuses is lost work: it is not written, and whatever the name holds stays.
  try {
    loads_document(bytes);
  } catch (const DocumentError& e) {
    // The message is kUnopenableText, a line feed, then the broken bound followed by "です" (or a
    // general sentence when there is none), and a closing "。".
    throw UnopenableDocument(std::string(kUnopenableText) + "\n" +
                             (e.limit().empty() ? std::string("文書に読み込めない値があります")
                                                : e.limit() + "です") +
                             "。");
  }
  // A backup is written as a private new file; an ordinary save follows links.
  replace_file(path, bytes, backup ? Replace::kPrivate : Replace::kFollowLinks);
}

}  // namespace vemmo
