// Box style record: initial values, conversion from a looks result, and the nested-list shape.
#include "model/box_style.h"

#include <stdexcept>

namespace vemmo {

BoxStyleRecord box_init_style() {
  BoxStyleRecord r;
  // The five text slots run zoku, name, birth, die, addr, so only the name gets size_na and only
  // the address size_ad; the relationship and both dates share size_da, and none starts bold or
  // italic.
  r.texts = {TextStyle{size_da, 0, 0}, TextStyle{size_na, 0, 0}, TextStyle{size_da, 0, 0},
             TextStyle{size_da, 0, 0}, TextStyle{size_ad, 0, 0}};
  r.dashptn = {};
  r.outlinewidth = 1;
  // Slots 0 to 4 colour the texts, 5 the outline and 6 the background, which alone starts as
  // kucolor.
  r.colors = {defcolor, defcolor, defcolor, defcolor, defcolor, defcolor, kucolor};
  r.diagline = no_diag;
  r.diagwidth = 1;
  r.diagptrn = {};
  r.diagcolor = defcolor;
  return r;
}

// Each looks text's colour goes into colors[i] beside its size and weights; the outline and
// background colours fill slots 5 and 6, and the other fields are copied across by name.
BoxStyleRecord style_record_from_looks(const BoxLooksResult& res) {
  BoxStyleRecord r;
  for (size_t i = 0; i < 5; ++i) {
    r.texts[i] = TextStyle{res.texts[i].size, res.texts[i].bold, res.texts[i].italic};
    r.colors[i] = res.texts[i].color;
  }
  r.dashptn = res.dashptn;
  r.outlinewidth = res.outlinewidth;
  r.colors[5] = res.outline_color;
  r.colors[6] = res.bg_color;
  r.diagline = res.diagline;
  r.diagwidth = res.diagwidth;
  r.diagptrn = res.diagptrn;
  r.diagcolor = res.diagcolor;
  return r;
}

Value int_list_value(const std::vector<int>& v) {
  List l;
  for (int i : v) l.items.emplace_back(i);
  return l;
}

// Each item is read as a number and cut to int, so 2.7 becomes 2 and -2.7 becomes -2.
std::vector<int> int_list_from_value(const Value& v) {
  std::vector<int> out;
  for (const auto& e : v.items()) out.push_back(static_cast<int>(e.as_number()));
  return out;
}

// Eight groups in a fixed order: five [size, bold, italic] lists, [dashptn, outlinewidth], the
// seven colours, then [diagline, diagwidth, diagptrn, diagcolor], the shape box_style_from_value
// reads back.
Value to_value(const BoxStyleRecord& r) {
  List groups;
  for (const auto& t : r.texts) groups.items.emplace_back(List{{t.size, t.bold, t.italic}});
  groups.items.emplace_back(List{{int_list_value(r.dashptn), r.outlinewidth}});
  List colors;
  for (const auto& c : r.colors) colors.items.emplace_back(c);
  groups.items.emplace_back(std::move(colors));
  groups.items.emplace_back(
      List{{r.diagline, r.diagwidth, int_list_value(r.diagptrn), r.diagcolor}});
  return groups;
}

BoxStyleRecord box_style_from_value(const Value& v) {
  try {
    const auto& g = v.items();
    // Only the group count is checked here; a short inner list makes at() throw std::out_of_range,
    // which the second handler turns into invalid_argument.
    if (g.size() != 8) throw std::invalid_argument("box style record needs eight groups");
    BoxStyleRecord r;
    auto num = [](const Value& x) { return static_cast<int>(x.as_number()); };
    for (size_t i = 0; i < 5; ++i) {
      const auto& t = g[i].items();
      r.texts[i] = TextStyle{num(t.at(0)), num(t.at(1)), num(t.at(2))};
    }
    r.dashptn = int_list_from_value(g[5].items().at(0));
    r.outlinewidth = num(g[5].items().at(1));
    const auto& c = g[6].items();
    for (size_t i = 0; i < 7; ++i) r.colors[i] = c.at(i).as_str();
    const auto& d = g[7].items();
    r.diagline = num(d.at(0));
    r.diagwidth = num(d.at(1));
    r.diagptrn = int_list_from_value(d.at(2));
    r.diagcolor = d.at(3).as_str();
    return r;
  } catch (const std::invalid_argument&) {
    throw;
  } catch (const std::exception&) {
    throw std::invalid_argument("box style record has a wrong shape");
  }
}

}  // namespace vemmo
