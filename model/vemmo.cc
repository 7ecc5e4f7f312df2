// Person box fields: style copying and snapshots.
#include "model/vemmo.h"

#include <algorithm>

#include "model/copy_buf.h"

namespace vemmo {

// Delegates to the default constructor so the object's kind is set, then takes the cell rectangle
// and the default style.
Vemmo::Vemmo(const std::vector<double>& zahyo, const BoxStyleRecord& style) : Vemmo() {
  kukei = zahyo;
  style_from(style);
}

// Only the first occurrence is removed; an id that is not listed is ignored.
void Vemmo::dellineid(Absid lid) {
  auto it = std::find(lineids.begin(), lineids.end(), lid);
  if (it != lineids.end()) lineids.erase(it);
}

// Record slots map to fields by index: texts 0 to 4 are relationship, name, birth, death and
// address, and colors 0 to 6 are those five text colors, then outline, then background.
// style_record builds the same order, so changing one side alone would swap fields on every round
// trip.
void Vemmo::style_from(const BoxStyleRecord& r) {
  int* sizes[] = {&size_zoku, &size_name, &size_birth, &size_die, &size_addr};
  int* bolds[] = {&zoku_bold, &name_bold, &birth_bold, &die_bold, &addr_bold};
  int* italics[] = {&zoku_italic, &name_italic, &birth_italic, &die_italic, &addr_italic};
  std::string* colors[] = {&zoku_color, &name_color,    &birth_color, &die_color,
                           &addr_color, &outline_color, &bg_color};
  for (size_t i = 0; i < 5; ++i) {
    *sizes[i] = r.texts[i].size;
    *bolds[i] = r.texts[i].bold;
    *italics[i] = r.texts[i].italic;
  }
  for (size_t i = 0; i < 7; ++i) *colors[i] = r.colors[i];
  dashptn = r.dashptn;
  outlinewidth = r.outlinewidth;
  diagline = r.diagline;
  diagwidth = r.diagwidth;
  diagptrn = r.diagptrn;
  diagcolor = r.diagcolor;
}

// The looks result goes through the same record conversion, so creation and the looks dialog fill
// the style fields by one path.
void Vemmo::get_result(const BoxLooksResult& r) {
  style_from(style_record_from_looks(r));
}

// Unlike style_record, this returns each text's color with its text and gives outline and
// background colors their own slots.
BoxLooksResult Vemmo::looks() const {
  BoxLooksResult r;
  r.texts = {LooksText{size_zoku, zoku_bold, zoku_italic, zoku_color},
             LooksText{size_name, name_bold, name_italic, name_color},
             LooksText{size_birth, birth_bold, birth_italic, birth_color},
             LooksText{size_die, die_bold, die_italic, die_color},
             LooksText{size_addr, addr_bold, addr_italic, addr_color}};
  r.dashptn = dashptn;
  r.outlinewidth = outlinewidth;
  r.outline_color = outline_color;
  r.bg_color = bg_color;
  r.diagline = diagline;
  r.diagwidth = diagwidth;
  r.diagptrn = diagptrn;
  r.diagcolor = diagcolor;
  return r;
}

BoxStyleRecord Vemmo::style_record() const {
  BoxStyleRecord r;
  r.texts = {
      TextStyle{size_zoku, zoku_bold, zoku_italic}, TextStyle{size_name, name_bold, name_italic},
      TextStyle{size_birth, birth_bold, birth_italic}, TextStyle{size_die, die_bold, die_italic},
      TextStyle{size_addr, addr_bold, addr_italic}};
  r.dashptn = dashptn;
  r.outlinewidth = outlinewidth;
  r.colors = {zoku_color, name_color, birth_color, die_color, addr_color, outline_color, bg_color};
  r.diagline = diagline;
  r.diagwidth = diagwidth;
  r.diagptrn = diagptrn;
  r.diagcolor = diagcolor;
  return r;
}

// Texts come in dialog order, the same indices from_buf_without_style reads back.
CopyBuf Vemmo::copy_buf() const {
  return CopyBuf{{zoku, name, birth, die, addr},
                 tate_zoku,
                 tate_name,
                 tate_birth,
                 tate_die,
                 tate_addr,
                 style_record()};
}

void Vemmo::from_buf_without_style(const CopyBuf& buf) {
  zoku = buf.texts[0];
  name = buf.texts[1];
  birth = buf.texts[2];
  die = buf.texts[3];
  addr = buf.texts[4];
  tate_zoku = buf.tate_zoku;
  tate_name = buf.tate_name;
  tate_birth = buf.tate_birth;
  tate_die = buf.tate_die;
  tate_addr = buf.tate_addr;
}

void Vemmo::from_buf_style(const CopyBuf& buf) {
  style_from(buf.style);
}

// Texts are applied before style, and the option can select both at once.
void Vemmo::paste_from(const CopyBuf& buf, int opt) {
  if (pastes_texts(opt)) from_buf_without_style(buf);
  if (pastes_style(opt)) from_buf_style(buf);
}

// The font fields come from the current size, bold and italic values, so this has to run after any
// style change for the drawn fonts to follow it.
void Vemmo::set_font_size_style(const std::string& tatefont) {
  zokufont = set_font_sub(tatefont, size_zoku, zoku_bold, zoku_italic);
  namefont = set_font_sub(tatefont, size_name, name_bold, name_italic);
  birthfont = set_font_sub(tatefont, size_birth, birth_bold, birth_italic);
  diefont = set_font_sub(tatefont, size_die, die_bold, die_italic);
  addrfont = set_font_sub(tatefont, size_addr, addr_bold, addr_italic);
}

Value Vemmo::to_value() const {
  detail::Writer w;
  // fields binds non-const member references, so the const object is cast in order to visit it.
  const_cast<Vemmo*>(this)->fields(w);
  // Unknown attributes are written after the known fields, in their stored order.
  for (const auto& kv : extra.items) w.state.items.push_back(kv);
  return Instance{"__main__", "Vemmo", std::move(w.state)};
}

std::shared_ptr<Vemmo> Vemmo::from_value(const Value& v) {
  // Throws std::bad_variant_access if the value is not an instance.
  const Instance& inst = v.as_instance();
  auto box = std::make_shared<Vemmo>();
  detail::Reader r(inst.state);
  box->fields(r);
  // Keys that no field took are kept in extra so to_value writes them back.
  box->extra = r.rest();
  return box;
}

}  // namespace vemmo
