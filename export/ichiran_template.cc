// The example family of "一覧図の雛形", built with the same layout and route functions as editing.
#include "export/ichiran_template.h"

#include <memory>

#include "model/lattice.h"
#include "model/memo_text.h"
#include "model/route.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"
#include "text/tategaki.h"

namespace vemmo {

LoadedDocument ichiran_template(const std::string& tatefont, const BoxStyleRecord& style) {
  LoadedDocument d;
  // Each object takes its absid and goes into vemmolist in the order added.
  auto add = [&](std::shared_ptr<DocObject> obj, Absid aid) {
    obj->absid = aid;
    d.vemmolist.push_back({std::move(obj), 0, aid});
  };
  auto box = [&](Absid aid, int col, int row, const char* zoku, const char* name,
                 const char* birth, const char* die, const char* addr) {
    // Boxes sit on a lattice of xttl by yttl steps from the margins: col 1, row 1 lies one step
    // right of and one step below the 被相続人.
    const double x = xmargin + col * xttl, y = ymargin + row * yttl;
    auto b = std::make_shared<Vemmo>(std::vector<double>{x, y, x + xsize, y + ysize}, style);
    b->zoku = zoku;
    b->name = name;
    b->birth = birth;
    b->die = die;
    b->addr = addr;
    // As the box dialog turns the five texts into their vertical forms.
    b->tate_zoku = zentategaki(b->zoku);
    b->tate_name = Columns{true, memotatenaka(b->name)};
    b->tate_birth = tatedatestr(b->birth);
    b->tate_die = tatedatestr(b->die);
    b->tate_addr = Columns{true, memotatenaka(b->addr)};
    b->set_font_size_style(tatefont);
    add(b, aid);
    return b;
  };
  auto rect = [](const Vemmo& b) { return Rect{b.kukei[0], b.kukei[1], b.kukei[2], b.kukei[3]}; };

  auto father = box(1, 0, 0, "被相続人", "山田　太郎", "昭和20年1月2日生", "令和5年6月7日死亡",
                    "東京都千代田区千代田一丁目1番1号");
  auto mother = box(2, 1, 0, "妻", "山田　花子", "昭和23年3月4日生", "",
                    "東京都千代田区千代田一丁目1番1号");
  auto marriage = std::make_shared<Setsuzoku>();
  marriage->twoof = "fuhu";
  marriage->frtoids = {1, 2};
  marriage->line_width = 2;
  marriage->linecoords =
      calclinecoords("fuhu", LineTarget::box(1, rect(*father)), LineTarget::box(2, rect(*mother)));
  add(marriage, 3);
  // The boxes and the marriage line list each other, the boxes in lineids and the line in frtoids.
  father->lineids = {3};
  mother->lineids = {3};

  auto son = box(4, 0, 1, "長男", "山田　一郎\n（申出人）", "昭和50年5月6日生", "",
                 "東京都港区芝公園四丁目2番8号");
  auto daughter = box(5, 1, 1, "長女", "佐藤　桜", "昭和52年7月8日生", "",
                      "大阪府大阪市北区中之島一丁目3番20号");
  const Point cpoint = get_fuhuline_cpoint(marriage->linecoords);
  for (auto [aid, child] : {std::pair{Absid{6}, son}, std::pair{Absid{7}, daughter}}) {
    auto hung = std::make_shared<Setsuzoku>();
    hung->twoof = "oyako";
    hung->frtoids = {3, child->absid};
    hung->linecoords = calclinecoords("oyako", LineTarget::line(3, cpoint),
                                      LineTarget::box(child->absid, rect(*child)));
    add(hung, aid);
    // The marriage line lists each child line, and each child lists only its own line.
    marriage->lineids.push_back(aid);
    child->lineids = {aid};
  }

  auto memo = [&](Absid aid, double x, double y, const char* text) {
    auto m = std::make_shared<MemoText>();
    m->coords = {x, y};
    m->empty = false;
    m->is_tate = false;
    m->memo = text;
    m->tatememo = Columns{true, memotatenaka(m->memo)};
    m->set_font_size_style(tatefont);
    add(m, aid);
  };
  // The title sits 18 pixels from the top; the 作成 memo lies 40 pixels below the start of a third
  // lattice row, under the children.
  memo(8, xmargin, 18, "被相続人山田太郎法定相続情報");
  memo(9, xmargin, ymargin + 2 * yttl + 40,
       "作成日：令和　年　月　日\n作成者：住所　東京都港区芝公園四丁目2番8号\n　　　　氏名　山田　一郎");
  // Absids 1 to 9 are taken, so the next object gets 10.
  d.absidnow = 10;
  // Made from this example, the document is a 一覧図 until the user says otherwise.
  d.diagram = DiagramKind::kIchiran;
  return d;
}

}  // namespace vemmo
