// A sample document for the document file tests; document_interop.py builds the same in Python.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files/document.h"
#include "model/memo_text.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"

namespace vemmo::testing {

inline std::shared_ptr<Vemmo> sample_box(Absid aid, std::vector<double> kukei, long kuid) {
  auto b = std::make_shared<Vemmo>(kukei, box_init_style());
  b->absid = aid;
  b->set_font_size_style("IPA明朝");
  b->kuid = kuid;
  return b;
}

inline std::shared_ptr<MemoText> sample_memo(Absid aid, std::vector<double> coords,
                                             std::string text, Columns tate) {
  auto m = std::make_shared<MemoText>();
  m->absid = aid;
  m->coords = std::move(coords);
  m->empty = false;
  m->displayed = true;
  m->memo = std::move(text);
  m->tatememo = std::move(tate);
  m->set_font_size_style("IPA明朝");
  return m;
}

// Three boxes (one with Japanese texts, an interaction record and an attribute no class
// knows), a marriage line with a child line hung from it, a memo linked to the first box and
// a pressed memo whose keep holds its snapshot.
inline std::vector<RegistryEntry> sample_entries() {
  auto taro = sample_box(1, {50, 50, 130, 200}, 11);
  taro->lineids = {3};
  taro->memoids = {5};
  taro->zoku = "長男";
  taro->name = "相続　太郎";
  taro->birth = "昭和10年1月1日";
  taro->addr = "東京都千代田区千代田1-1";
  taro->tate_zoku = "長\n男";
  taro->tate_name = Columns{true, {"相\n続", "太\n郎"}};
  taro->tate_birth = "昭\n和\n一〇\n年";
  taro->tate_addr = Columns{true, {"東\n京\n都"}};
  taro->name_bold = 1;
  taro->namefont = set_font_sub("IPA明朝", 12, 1, 0);
  taro->skuid = 30;
  taro->x = 90.0;
  taro->y = 120.0;
  taro->evx = 91.0;
  taro->evy = 121.5;
  taro->xmov = 0.0;
  taro->ymov = 0.0;
  taro->extra.set("futuretag", "将来の属性");

  auto hanako = sample_box(2, {330, 50, 410, 200}, 12);
  hanako->lineids = {3};

  auto child = sample_box(4, {190, 280, 270, 430}, 15);
  child->lineids = {6};

  auto fuhu = std::make_shared<Setsuzoku>();
  fuhu->absid = 3;
  fuhu->twoof = "fuhu";
  fuhu->frtoids = {1, 2};
  fuhu->lineids = {6};
  fuhu->linecoords = {130, 125, 330, 125};
  fuhu->lineid = 13;

  auto oyako = std::make_shared<Setsuzoku>();
  oyako->absid = 6;
  oyako->twoof = "oyako";
  oyako->frtoids = {3, 4};
  oyako->linecoords = {230, 125, 230, 255, 230, 255, 230, 280};
  oyako->dash_ptrn = {4, 2};
  oyako->line_width = 2;
  oyako->line_color = "#336699";
  oyako->lineid = 14;
  oyako->x = 230.0;
  oyako->y = 200.0;
  oyako->keep = std::vector<double>{230, 125, 230, 280};
  oyako->movtarget = Value(List{{Value("y"), Value(1)}});
  oyako->evx = 231.0;
  oyako->evy = 201.0;

  auto linked = sample_memo(5, {140, 60}, "備考\nメモ", Columns{true, {"備\n考", "メ\nモ"}});
  linked->boxid = 1;

  auto pressed =
      sample_memo(7, {600, 300}, "押されたメモ", Columns{true, {"押\nさ\nれ\nた\nメ\nモ"}});
  pressed->memo_italic = 1;
  pressed->memofont = set_font_sub("IPA明朝", 8, 0, 1);
  pressed->coords = {590, 290};
  pressed->keep = pressed->to_value(false);  // the snapshot at the press, before the drag
  pressed->coords = {600, 300};
  pressed->x = 601.0;
  pressed->y = 301.0;
  pressed->evx = 601.0;
  pressed->evy = 301.0;
  pressed->xmov = 10.0;
  pressed->ymov = 10.0;

  return {{taro, 11, 1},  {hanako, 12, 2}, {fuhu, 13, 3},  {child, 15, 4},
          {linked, 0, 5}, {oyako, 14, 6},  {pressed, 0, 7}};
}

inline DocumentSettings sample_settings() {
  DocumentSettings s;
  s.absidnow = 8;
  s.dispfontname = "IPA明朝";
  s.xmax = 2800;
  s.ymax = 2400;
  return s;
}

}  // namespace vemmo::testing
