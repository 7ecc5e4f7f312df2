// The document file mapping: registry and settings to the top-level dictionary and back.
#include "files/document.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "files/file_io.h"
#include "files/pickle_reader.h"
#include "files/pickle_writer.h"
#include "objects/memo_text.h"
#include "objects/setsuzoku.h"
#include "objects/vemmo.h"

namespace vemmo {

DocumentError::DocumentError(Kind kind, std::string detail)
    : std::runtime_error(kind == Kind::kUnreadable ? kUnreadableText : kWrongShapeText),
      kind_(kind),
      detail_(std::move(detail)) {}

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
  return s;
}

namespace {

[[noreturn]] void wrong_shape(const std::string& why) {
  throw DocumentError(DocumentError::Kind::kWrongShape, why);
}

// Every number of a document fits the toolkit's integers: field conversions narrow to int,
// and a huge or non-finite number can only come from a damaged or forged file.
constexpr double kNumberLimit = std::numeric_limits<std::int32_t>::max();

bool sane_numbers(const Value& v);

bool sane_numbers(const Dict& d) {
  for (const auto& [k, e] : d.items)
    if (!sane_numbers(k) || !sane_numbers(e)) return false;
  return true;
}

bool sane_numbers(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::kInt:
      return std::abs(static_cast<double>(v.as_int())) <= kNumberLimit;
    case Value::Kind::kFloat:
      return std::isfinite(v.as_float()) && std::abs(v.as_float()) <= kNumberLimit;
    case Value::Kind::kList:
    case Value::Kind::kTuple:
      for (const auto& e : v.items())
        if (!sane_numbers(e)) return false;
      return true;
    case Value::Kind::kDict:
      return sane_numbers(v.as_dict());
    case Value::Kind::kInstance:
      return sane_numbers(v.as_instance().state);
    default:
      return true;
  }
}

// A whole number as Python peers may write it: an int, or a float without a fraction.
std::optional<std::int64_t> whole_number(const Value& v) {
  if (v.is_int()) return v.as_int();
  if (v.is_float() && std::trunc(v.as_float()) == v.as_float()) {
    return static_cast<std::int64_t>(v.as_float());
  }
  return std::nullopt;
}

// The toolkit refuses dash values outside 1..255 and negative widths; such a file is refused
// before the open document is touched rather than failing halfway through drawing.
bool dash_ok(const std::vector<int>& d) {
  for (int x : d)
    if (x < 1 || x > 255) return false;
  return true;
}

void check_box(const Vemmo& b) {
  if (b.kukei.size() != 4) wrong_shape("box " + std::to_string(b.absid) + ": kukei");
  if (!b.skukei.empty() && b.skukei.size() != 4)
    wrong_shape("box " + std::to_string(b.absid) + ": skukei");
  if (!dash_ok(b.dashptn) || !dash_ok(b.diagptrn) || b.outlinewidth < 0 || b.diagwidth < 0)
    wrong_shape("box " + std::to_string(b.absid) + ": outline");
}

void check_line(const Setsuzoku& l) {
  if (l.linecoords.size() < 4 || l.linecoords.size() % 2 != 0)
    wrong_shape("line " + std::to_string(l.absid) + ": linecoords");
  if (!dash_ok(l.dash_ptrn) || l.line_width < 0)
    wrong_shape("line " + std::to_string(l.absid) + ": style");
}

void check_memo(const MemoText& m) {
  if (m.coords.size() != 2) wrong_shape("memo " + std::to_string(m.absid) + ": coords");
}

// A memo's keep is a serialised snapshot in the file; in memory it is the snapshot itself.
// Bytes that are no snapshot this reader takes stay bytes and are written back unchanged.
void decode_keep(MemoText& m) {
  if (!m.keep || !m.keep->is_bytes()) return;
  try {
    Value snap = pickle_loads(m.keep->as_bytes().data, ReaderPolicy::document());
    if (sane_numbers(snap)) m.keep = std::move(snap);
  } catch (const PickleError&) {
  }
}

std::shared_ptr<DocObject> object_from_value(const Value& v, bool& earlier) {
  if (!v.is_instance()) wrong_shape("registry entry without an object");
  const Instance& inst = v.as_instance();
  const Dict& state = inst.state;
  try {
    if (inst.name == "Vemmo") {
      auto b = Vemmo::from_value(v);
      if (b->type != "box") wrong_shape("Vemmo of type " + b->type);
      if (!state.find("memoids")) earlier = true;
      check_box(*b);
      return b;
    }
    if (inst.name == "Setsuzoku") {
      auto l = Setsuzoku::from_value(v);
      if (l->type != "line") wrong_shape("Setsuzoku of type " + l->type);
      check_line(*l);
      return l;
    }
    if (inst.name == "MemoText") {
      auto m = MemoText::from_value(v);
      if (m->type != "memo") wrong_shape("MemoText of type " + m->type);
      if (!state.find("boxid")) earlier = true;
      check_memo(*m);
      decode_keep(*m);
      return m;
    }
  } catch (const DocumentError&) {
    throw;
  } catch (const std::exception&) {
    wrong_shape(inst.name + ": a field of the wrong kind");
  }
  wrong_shape("object of class " + inst.module + "." + inst.name);
}

}  // namespace

Value object_file_value(const DocObject& obj) {
  if (const auto* b = dynamic_cast<const Vemmo*>(&obj)) return b->to_value();
  if (const auto* l = dynamic_cast<const Setsuzoku*>(&obj)) return l->to_value();
  if (const auto* m = dynamic_cast<const MemoText*>(&obj)) {
    Value v = m->to_value(true);
    if (Value* keep = v.as_instance().state.find("keep"); keep && !keep->is_bytes())
      *keep = Bytes{pickle_dumps(*keep)};
    return v;
  }
  throw std::invalid_argument("object of type " + obj.type + " has no document class");
}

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
  top.items.emplace_back(Value("xmax"), Value(static_cast<std::int64_t>(std::llround(s.xmax))));
  top.items.emplace_back(Value("ymax"), Value(static_cast<std::int64_t>(std::llround(s.ymax))));
  top.items.emplace_back(Value("boxstyles"), to_value(s.boxstyles));
  return top;
}

std::string dumps_document(const std::vector<RegistryEntry>& vemmolist, const DocumentSettings& s) {
  return pickle_dumps(document_value(vemmolist, s));
}

LoadedDocument document_from_value(const Value& top) {
  if (!top.is_dict()) wrong_shape("the stream holds no dictionary");
  const Dict& d = top.as_dict();
  const Value* list = d.find("vemmolist");
  const Value* absidnow = d.find("absidnow");
  if (list == nullptr) wrong_shape("no \"vemmolist\"");
  if (absidnow == nullptr) wrong_shape("no \"absidnow\"");
  if (!sane_numbers(top)) wrong_shape("a number out of range");

  LoadedDocument doc;
  auto n = whole_number(*absidnow);
  if (!n || *n < 0) wrong_shape("\"absidnow\" is no whole number");
  doc.absidnow = *n;

  if (!list->is_list()) wrong_shape("\"vemmolist\" is no list");
  const auto& items = list->as_list().items;
  doc.vemmolist.reserve(items.size());
  for (const auto& entry : items) {
    if (!(entry.is_list() || entry.is_tuple()) || entry.items().size() != 3)
      wrong_shape("a registry entry is no list of three");
    const auto& e = entry.items();
    auto cid = whole_number(e[1]);
    auto aid = whole_number(e[2]);
    if (!cid || !aid) wrong_shape("a registry entry without ids");
    doc.vemmolist.push_back(RegistryEntry{object_from_value(e[0], doc.earlier_version),
                                          static_cast<CanvasId>(*cid), static_cast<Absid>(*aid)});
  }

  if (const Value* f = d.find("dispfontname")) {
    if (!f->is_str()) wrong_shape("\"dispfontname\" is no text");
    doc.dispfontname = f->as_str();
  }
  for (auto [key, slot] : {std::pair{"xmax", &doc.xmax}, std::pair{"ymax", &doc.ymax}}) {
    if (const Value* v = d.find(key)) {
      if (!v->is_int() && !v->is_float()) wrong_shape(std::string("\"") + key + "\" is no number");
      if (v->as_number() <= 0) wrong_shape(std::string("\"") + key + "\" is not positive");
      *slot = v->as_number();
    }
  }
  if (const Value* s = d.find("boxstyles")) {
    try {
      doc.boxstyles = box_style_from_value(*s);
    } catch (const std::exception&) {
      wrong_shape("\"boxstyles\" is no box style record");
    }
    if (!dash_ok(doc.boxstyles->dashptn) || !dash_ok(doc.boxstyles->diagptrn))
      wrong_shape("\"boxstyles\" has a bad dash pattern");
  }
  return doc;
}

LoadedDocument loads_document(std::string_view bytes) {
  Value top;
  try {
    top = pickle_loads(bytes, ReaderPolicy::document());
  } catch (const PickleError& e) {
    throw DocumentError(DocumentError::Kind::kUnreadable, e.what());
  }
  return document_from_value(top);
}

LoadedDocument read_document(const std::string& path) {
  std::string bytes;
  try {
    bytes = read_file(path);
  } catch (const FileError& e) {
    throw DocumentError(DocumentError::Kind::kUnreadable, e.what());
  }
  return loads_document(bytes);
}

void write_document(const std::string& path, const std::vector<RegistryEntry>& vemmolist,
                    const DocumentSettings& s) {
  replace_file(path, dumps_document(vemmolist, s));
}

}  // namespace vemmo
