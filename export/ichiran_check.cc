// The rules of a 法定相続情報一覧図, one row of a table each.
#include "export/ichiran_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>

#include "model/box_layout.h"
#include "family/family.h"
#include "family/heirs.h"
#include "model/font_desc.h"
#include "model/memo_text.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"
#include "text/unicode.h"
#include "text/wareki.h"
#include "text/zokugara.h"

namespace vemmo::ichiran {

namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

using unicode::erase_all;

// A text without the marks, brackets and blanks around them: what is left of "長男（申出人）" is
// "長男".
std::string without_marks(std::string s) {
  for (std::string_view mark : {kSubstitutedMark, kSubstituteMark, kApplicantMark}) erase_all(s, mark);
  for (std::string_view c : {"(", ")", "（", "）", " ", "　", "\t", "\r"}) erase_all(s, c);
  return s;
}

bool blank(std::string_view s) { return unicode::strip(s).empty(); }

// Splits on '\n' only: "a\nb" gives {"a", "b"}, "" gives {""}, and a trailing newline adds an
// empty last row, so the result is never empty and front() may always be taken.
std::vector<std::string> rows(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  out.push_back(text.substr(start));
  return out;
}

// True when the mark stands in the 続柄 or in any row of the name, each tested on its own.
bool marked(const Vemmo& b, std::string_view mark) {
  // "代襲者" is part of "被代襲者": the mark of the one who inherits stands alone.
  auto has = [&](std::string s) {
    if (mark == kSubstituteMark) erase_all(s, kSubstitutedMark);
    return contains(s, mark);
  };
  if (has(b.zoku)) return true;
  for (const auto& r : rows(b.name))
    if (has(r)) return true;
  return false;
}

// A date as a Gregorian day, with the parts the text gave (month, day 0 when absent).
std::optional<wareki::Date> day_of(const std::string& text) {
  // Only a reading whose status is kDate gives a day; any other status gives none, so such a date
  // takes no part in the ordering rules.
  wareki::Reading r = wareki::read_date(text);
  if (r.status != wareki::DateStatus::kDate) return std::nullopt;
  return r.date;
}

// -1, 0 or 1 when the two dates can be ordered at the precision both give; none otherwise.
std::optional<int> order(const wareki::Date& a, const wareki::Date& b) {
  // Years decide alone: 1975 against 1980 gives -1 even with no months. With equal years, a month
  // of 0 on either side leaves them unordered (2023 against 2023-6 gives none), and the same holds
  // for days.
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (!a.month || !b.month) return std::nullopt;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (!a.day || !b.day) return std::nullopt;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}

// One box as the rules see it: decedent is an exact match of the unmarked 続柄 with kDecedentWord,
// applicant and substituted come from the marks, and birth and death are set only for dates that
// read as days.
struct Person {
  const Vemmo* box;
  std::string zoku;  // without the marks
  bool decedent, applicant, substituted;
  std::optional<wareki::Date> birth, death;
};

// Built once by context_of and read by every rule; decedents point into persons, so persons must
// not change after they are taken.
struct Context {
  std::vector<Person> persons;
  std::vector<const Person*> decedents;
  std::vector<const MemoText*> memos;
  std::vector<RegistryEntry> objects;
  // Boxes joined to each other by lines, as groups: the group's number of every box.
  std::map<Absid, Absid> group;
  // How many line ends reach each box, counting ends reached through a line hung from another
  // line; a box with no entry touches no line.
  std::map<Absid, int> line_count;
};

Context context_of(const std::vector<RegistryEntry>& objects) {
  Context c;
  c.objects = objects;
  std::map<Absid, const Setsuzoku*> lines;
  // Objects other than boxes, lines and memos stay only in objects; memos flagged empty are left
  // out of memos.
  for (const auto& e : objects) {
    if (const auto* b = dynamic_cast<const Vemmo*>(e.obj.get())) {
      Person p{b, without_marks(b->zoku), false, marked(*b, kApplicantMark),
               marked(*b, kSubstitutedMark), day_of(b->birth), day_of(b->die)};
      p.decedent = p.zoku == kDecedentWord;
      c.persons.push_back(p);
    } else if (const auto* l = dynamic_cast<const Setsuzoku*>(e.obj.get())) {
      lines[l->absid] = l;
    } else if (const auto* m = dynamic_cast<const MemoText*>(e.obj.get())) {
      if (!m->empty) c.memos.push_back(m);
    }
  }
  for (const auto& p : c.persons)
    if (p.decedent) c.decedents.push_back(&p);

  // Union of boxes through lines; a line hung from a marriage line joins the couple's boxes.
  std::map<Absid, Absid> parent;
  // Find with path halving: each step points a at its grandparent, keeping the trees shallow. It
  // is called only on box ids, which all have an entry by then.
  std::function<Absid(Absid)> root = [&](Absid a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  for (const auto& p : c.persons) parent[p.box->absid] = p.box->absid;
  // An end naming a box gives that box; an end naming a line gives the boxes at that line's own
  // ends, one level deep. Example: a child line with frtoids {3, 4}, where 3 is a marriage line
  // between boxes 1 and 2, gives ends 1, 2 and 4.
  auto boxes_of = [&](Absid end) {
    std::vector<Absid> out;
    if (parent.count(end)) {
      out.push_back(end);
    } else if (auto it = lines.find(end); it != lines.end()) {
      for (Absid e : it->second->frtoids)
        if (parent.count(e)) out.push_back(e);
    }
    return out;
  };
  for (const auto& [aid, l] : lines) {
    std::vector<Absid> ends;
    for (Absid e : l->frtoids)
      for (Absid b : boxes_of(e)) ends.push_back(b);
    for (Absid b : ends) ++c.line_count[b];
    // Every end is merged into the first one's group, so those three boxes form one group; a line
    // with a single box end joins nothing but still counts in line_count.
    for (std::size_t i = 1; i < ends.size(); ++i) parent[root(ends[i])] = root(ends[0]);
  }
  // The group number is the absid of the root, so two boxes share a group exactly when lines
  // connect them, directly or through other boxes.
  for (const auto& p : c.persons) c.group[p.box->absid] = root(p.box->absid);
  return c;
}

using Emit = std::function<void(Absid, const std::string& detail)>;

// One row of the table: id and level are copied into every finding the check emits, and check()
// builds the message once for each emit.
struct Rule {
  const char* id;
  Level level;
  std::function<void(const Context&, const Emit&)> check;
  const char* message;  // "{}" takes the detail
};

// Joins with "・": {"続柄", "氏名"} gives "続柄・氏名", an empty list gives "".
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "・") + p;
  return out;
}

std::string date_text(const std::string& typed) {
  return std::string(unicode::strip(std::string_view(typed)));
}

std::string pt_text(double pt) {
  char buf[32];
  // Rounds down to one decimal, so 6.96 shows as 6.9, not 7.0, and a size under 7 never reads as
  // 7.
  std::snprintf(buf, sizeof buf, "%.1f", std::floor(pt * 10) / 10);
  return buf;
}

// Built on first use; the order of the rows is the order of check()'s findings.
const std::vector<Rule>& rules() {
  static const std::vector<Rule> table = {
      {"decedent-missing", Level::kError,
       [](const Context& c, const Emit& emit) {
         // Absid 0 marks a finding on the whole document.
         if (c.decedents.empty()) emit(0, "");
       },
       "被相続人のボックスがありません（続柄に「被相続人」と書きます）"},
      {"decedent-many", Level::kError,
       [](const Context& c, const Emit& emit) {
         // Each of the several gets a finding of its own, so every one can be marked on the
         // canvas.
         if (c.decedents.size() > 1)
           for (const Person* p : c.decedents) emit(p->box->absid, "");
       },
       "被相続人が複数あります（一覧図は被相続人ごとに1枚です）"},
      {"decedent-field", Level::kError,
       [](const Context& c, const Emit& emit) {
         // A finding of its own for each field: the statement needs every one of them.
         for (const Person* p : c.decedents) {
           const Vemmo& b = *p->box;
           // The name is tested with its marks taken out, so a name holding only a mark counts as
           // missing.
           if (blank(without_marks(b.name))) emit(b.absid, "氏名");
           if (blank(b.birth)) emit(b.absid, "生年月日");
           if (blank(b.die)) emit(b.absid, "死亡年月日");
           if (blank(b.addr)) emit(b.absid, "最後の住所");
         }
       },
       "被相続人の{}がありません"},
      {"person-field", Level::kError,
       [](const Context& c, const Emit& emit) {
         for (const Person& p : c.persons) {
           // 被相続人 have their own rule above, and 被代襲者 are not asked for a name or birth date here.
           if (p.decedent || p.substituted) continue;
           std::vector<std::string> missing;
           if (p.zoku.empty()) missing.push_back("続柄");
           if (blank(without_marks(p.box->name))) missing.push_back("氏名");
           if (blank(p.box->birth)) missing.push_back("生年月日");
           if (!missing.empty()) emit(p.box->absid, joined(missing));
         }
       },
       "{}がありません"},
      {"person-unlinked", Level::kError,
       [](const Context& c, const Emit& emit) {
         // With fewer than two boxes there is no one to be linked to, so nothing is reported.
         if (c.persons.size() < 2) return;
         for (const Person& p : c.persons) {
           const Absid a = p.box->absid;
           // With exactly one 被相続人 a box is alone unless it shares that person's group, e.g. a
           // couple linked to each other but not to the 被相続人; with none or several, only boxes
           // touched by no line are alone.
           const bool alone = c.decedents.size() == 1
                                  ? c.group.at(a) != c.group.at(c.decedents[0]->box->absid)
                                  : !c.line_count.count(a);
           if (alone) emit(a, "");
         }
       },
       "どの線でも家族につながっていません"},
      {"zoku-unknown", Level::kWarning,
       [](const Context& c, const Emit& emit) {
         // The unmarked 続柄 must equal a word of the list exactly; an empty 続柄 is left to
         // person-field.
         const auto& words = koseki_zokugara();
         for (const Person& p : c.persons)
           if (!p.zoku.empty() && std::find(words.begin(), words.end(), p.zoku) == words.end())
             emit(p.box->absid, p.zoku);
       },
       "続柄「{}」は戸籍の表記にありません"},
      {"zoku-ko", Level::kWarning,
       [](const Context& c, const Emit& emit) {
         for (const Person& p : c.persons)
           if (p.zoku == "子") emit(p.box->absid, "");
       },
       "続柄「子」でも受け付けられますが、この一覧図は相続税の申告には使えません（実子・養子の別が要ります）"},
      {"applicant-missing", Level::kError,
       [](const Context& c, const Emit& emit) {
         // One finding for the whole document when no box carries the applicant mark.
         if (std::none_of(c.persons.begin(), c.persons.end(),
                          [](const Person& p) { return p.applicant; }))
           emit(0, "");
       },
       "どのボックスにも申出人の印（申出人）がありません"},
      {"applicant-not-heir", Level::kError,
       [](const Context& c, const Emit& emit) {
         for (const Person& p : c.persons)
           if (p.applicant && (p.decedent || p.substituted))
             emit(p.box->absid, p.decedent ? "被相続人" : "被代襲者");
       },
       "申出人の印が{}に付いています"},
      {"substituted-named", Level::kWarning,
       [](const Context& c, const Emit& emit) {
         for (const Person& p : c.persons)
           if (p.substituted && !p.decedent && !blank(without_marks(p.box->name)))
             emit(p.box->absid, "");
       },
       "被代襲者には氏名を書かず、「被代襲者」と死亡年月日だけを書くのが通例です"},
      {"substituted-late", Level::kError,
       [](const Context& c, const Emit& emit) {
         // Runs only with a single 被相続人 whose death reads as a day. A death on the same day counts
         // as late (order 0), and dates that cannot be ordered at their precision are passed over.
         if (c.decedents.size() != 1 || !c.decedents[0]->death) return;
         const wareki::Date& died = *c.decedents[0]->death;
         for (const Person& p : c.persons) {
           if (!p.substituted || p.decedent || !p.death) continue;
           auto o = order(*p.death, died);
           if (o && *o >= 0) emit(p.box->absid, date_text(p.box->die));
         }
       },
       "被代襲者の死亡（{}）が被相続人の死亡の日以後です（代襲相続ではなく数次相続になります）"},
      {"date-invalid", Level::kError,
       [](const Context& c, const Emit& emit) {
         for (const Person& p : c.persons) {
           for (auto [label, text] : {std::pair{"生年月日", &p.box->birth},
                                      std::pair{"死亡年月日", &p.box->die}}) {
             // Only texts that read as kInvalid are reported here, once for each of the two
             // fields; the label and the typed text go into the message.
             if (wareki::read_date(*text).status == wareki::DateStatus::kInvalid)
               emit(p.box->absid, std::string(label) + "「" + date_text(*text) + "」は存在しない日付です");
           }
           // Compared only when both dates read as days and can be ordered; a death on the day of
           // birth passes.
           if (p.birth && p.death) {
             auto o = order(*p.death, *p.birth);
             if (o && *o < 0) emit(p.box->absid, "死亡年月日が生年月日より前です");
           }
         }
       },
       "{}"},
      {"page-overflow", Level::kError,
       [](const Context& c, const Emit& emit) {
         // With nothing drawn there is nothing to fit on the page.
         const Extent e = drawing_extent(c.objects);
         if (e.empty()) return;
         const auto smallest = smallest_text_pt(c.objects);
         std::optional<double> best;
         // Portrait, then landscape: the rule holds as soon as either prints the smallest text at
         // 7 pt or more. Otherwise smallest_printed_pt has a value in both, and best keeps the
         // larger, e.g. 5.2 pt portrait and 6.4 pt landscape report 6.4.
         for (bool landscape : {false, true}) {
           a4::Options opt;
           opt.landscape = landscape;
           PageFit f = page_fit(e.x1 - e.x0, e.y1 - e.y0, smallest, opt);
           if (f.readable()) return;
           best = std::max(best.value_or(0), *f.smallest_printed_pt);
         }
         emit(0, pt_text(*best));
       },
       "A4の用紙（下部5cmを空ける）に収めると、いちばん小さい文字が{}ptになります（7pt以上が必要です）"},
      {"author-missing", Level::kWarning,
       [](const Context& c, const Emit& emit) {
         // One memo holding both words anywhere, even on different rows, is enough; otherwise a
         // single finding for the whole document.
         for (const MemoText* m : c.memos)
           if (contains(m->memo, "作成日") && contains(m->memo, "作成者")) return;
         emit(0, "");
       },
       "作成日と作成者の住所・氏名を書いたメモがありません"},
      {"text-overflow", Level::kWarning,
       [](const Context& c, const Emit& emit) {
         for (const Person& p : c.persons) {
           // Only the fields still overflowing after fit_box are named, joined with "・".
           const BoxFit fit = fit_box(*p.box);
           if (fit.fits()) continue;
           std::vector<std::string> fields;
           for (BoxField f : fit.overflowing) fields.push_back(field_word(f));
           emit(p.box->absid, joined(fields));
         }
       },
       "{}は6ptまで小さくしてもボックスに収まりません（文字を減らすか、大きさを変えてください）"},
  };
  return table;
}

}  // namespace

const char* level_name(Level level) { return level == Level::kError ? "error" : "warning"; }

std::vector<Finding> check(const std::vector<RegistryEntry>& objects) {
  const Context c = context_of(objects);
  std::vector<Finding> out;
  for (const Rule& r : rules()) {
    // Each emit becomes a finding; only the first "{}" of the message is replaced, and a message
    // without one is kept as written.
    r.check(c, [&](Absid aid, const std::string& detail) {
      std::string msg = r.message;
      if (std::size_t p = msg.find("{}"); p != std::string::npos) msg.replace(p, 2, detail);
      out.push_back({r.level, r.id, aid, msg});
    });
  }
  return out;
}

Extent drawing_extent(const std::vector<RegistryEntry>& objects) {
  // From the infinities the first object sets every bound; if nothing was taken x0 stays above x1
  // and an empty Extent is returned.
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  auto take = [&](double ax, double ay, double bx, double by) {
    x0 = std::min({x0, ax, bx});
    y0 = std::min({y0, ay, by});
    x1 = std::max({x1, ax, bx});
    y1 = std::max({y1, ay, by});
  };
  for (const auto& e : objects) {
    if (const auto* b = dynamic_cast<const Vemmo*>(e.obj.get())) {
      // A box without exactly four coordinates adds nothing.
      if (b->kukei.size() == 4) take(b->kukei[0], b->kukei[1], b->kukei[2], b->kukei[3]);
    } else if (const auto* l = dynamic_cast<const Setsuzoku*>(e.obj.get())) {
      // Each point of a line counts as a square of the line's width, so a 2-pixel line reaches 1
      // pixel past its points on every side; an odd coordinate left at the end is not read.
      const double half = l->line_width / 2.0;
      for (std::size_t i = 0; i + 1 < l->linecoords.size(); i += 2)
        take(l->linecoords[i] - half, l->linecoords[i + 1] - half, l->linecoords[i] + half,
             l->linecoords[i + 1] + half);
    } else if (const auto* m = dynamic_cast<const MemoText*>(e.obj.get())) {
      if (m->empty || m->coords.size() < 2) continue;
      // As the memo draws itself: vertical columns leftwards from the anchor, one character
      // a row; horizontal rows downwards, about one character's height wide per character.
      const double fh = px(m->memo_size), x = m->coords[0], y = m->coords[1];
      std::size_t longest = 0, count = 0;
      const auto measure = [&](const std::string& text) {
        for (const auto& r : rows(text)) {
          auto d = unicode::decode_utf8(r);
          longest = std::max(longest, d ? d->size() : r.size());
          ++count;
        }
      };
      // Columns run leftwards, fh + 1 apart: with 3 columns and fh 16 the left edge is x − 2·17 −
      // 8 = x − 42 and the right x + 8. The height is the longest column's row count times fh.
      if (m->is_tate) {
        longest = 0;
        for (const auto& col : m->tatememo.cols) longest = std::max(longest, rows(col).size());
        const double cols = static_cast<double>(m->tatememo.cols.size());
        take(x - (cols - 1) * (fh + 1) - fh / 2, y, x + fh / 2, y + longest * fh);
      } else {
        // Width is the longest row in code points (bytes when it does not decode as UTF-8) times
        // fh, height the row count times fh: "ab\ncde" at fh 12 spans 36 by 24.
        measure(m->memo);
        take(x, y, x + longest * fh, y + count * fh);
      }
    }
  }
  if (x0 > x1) return {};
  return {x0, y0, x1, y1};
}

std::optional<double> smallest_text_pt(const std::vector<RegistryEntry>& objects) {
  std::optional<double> best;
  auto take = [&](const std::string& text, int size) {
    // Blank texts and sizes of 0 or less are skipped; the first size taken starts best.
    if (!blank(text) && size > 0) best = std::min(best.value_or(size), static_cast<double>(size));
  };
  for (const auto& e : objects) {
    if (const auto* b = dynamic_cast<const Vemmo*>(e.obj.get())) {
      // As drawn: texts that would leave their box are drawn smaller.
      const BoxFit fit = fit_box(*b);
      // Four texts use the sizes fit_box chose for them; the address keeps its stored size.
      take(b->zoku, fit.drawn[0]);
      take(b->name, fit.drawn[1]);
      take(b->birth, fit.drawn[2]);
      take(b->die, fit.drawn[3]);
      take(b->addr, b->size_addr);
    } else if (const auto* m = dynamic_cast<const MemoText*>(e.obj.get())) {
      // A memo counts at its own size unless it is flagged empty.
      if (!m->empty) take(m->memo, m->memo_size);
    }
  }
  return best;
}

PageFit page_fit(double width_px, double height_px, std::optional<double> smallest_pt,
                 const a4::Options& opt) {
  PageFit f;
  f.layout = a4::layout(width_px, height_px, opt);
  // shrink is 1 at the natural scale; a layout scale at 80% of kNaturalScale gives 0.8.
  f.shrink = f.layout.scale / a4::kNaturalScale;
  // Text of s points is drawn s × 96 / 72 pixels high (whole pixels), then scaled to the page.
  if (smallest_pt) f.smallest_printed_pt = px(static_cast<int>(*smallest_pt)) * f.layout.scale;
  return f;
}

// ---- the rules of a chosen kind of diagram ----

namespace {

// Blanks of either width taken out, for comparing names and reading a date left blank.
std::string unblanked(std::string s) {
  erase_all(s, " ");
  erase_all(s, "　");
  erase_all(s, "\t");
  return s;
}

// The rules read from the family model: who may stand on a 一覧図, and what it does not show.
void family_rules(const std::vector<RegistryEntry>& objects, std::vector<Finding>& out) {
  const family::Family fam = family::Family::of(objects);
  const auto decedents = fam.decedents();
  // Everyone some 被相続人's heirs name as an heir, a renouncer, a represented one, or leave
  // undetermined (nothing is guessed about those); the reason another was left out.
  std::map<Absid, std::string> allowed, left_out;
  for (const auto* d : decedents) {
    // An entry, even with an empty string, marks a person as allowed; the values of allowed are
    // never read.
    allowed[d->absid];
    const family::Heirs r = family::heirs_of(fam, d->absid);
    for (const auto& h : r.heirs) {
      allowed[h.absid];
      if (h.in_place_of) allowed[*h.in_place_of];
    }
    for (const auto& x : r.excluded) {
      if (x.reason == family::kRenounced) allowed[x.absid];
      // emplace keeps the first reason when several 被相続人 exclude the same person.
      left_out.emplace(x.absid, x.reason);
    }
    for (const auto& u : r.undetermined) allowed[u.absid];
  }
  // Without a 被相続人 there are no heirs to compare with, so no one is reported as not an heir.
  if (!decedents.empty()) {
    for (const auto& p : fam.persons()) {
      if (allowed.count(p.absid)) continue;
      auto why = left_out.find(p.absid);
      out.push_back({Level::kError, "not-an-heir", p.absid,
                     "被相続人・相続人のどちらでもない人は一覧図に書きません（" +
                         (why == left_out.end() ? std::string("相続人ではありません") : why->second) +
                         "）"});
    }
  }

  std::vector<const MemoText*> memos;
  for (const auto& e : objects)
    if (const auto* m = dynamic_cast<const MemoText*>(e.obj.get())) memos.push_back(m);
  // Boxes are searched in 続柄, name and address only; a memo is searched in its whole text.
  auto shares = [](const std::string& t) { return contains(t, "相続分") || contains(t, "遺産分割"); };
  for (const auto& e : objects) {
    const auto* b = dynamic_cast<const Vemmo*>(e.obj.get());
    if (b && (shares(b->zoku) || shares(b->name) || shares(b->addr)))
      out.push_back({Level::kWarning, "share-written", b->absid,
                     "一覧図には相続分や遺産分割を書きません"});
  }
  for (const MemoText* m : memos)
    if (shares(m->memo))
      out.push_back({Level::kWarning, "share-written", m->boxid.value_or(0),
                     "一覧図には相続分や遺産分割を書きません（メモ「" + rows(m->memo).front() + "」）"});

  for (const MemoText* m : memos) {
    // Only memos naming 作成者 or 作成日 are read for the two rules below.
    if (!contains(m->memo, "作成者") && !contains(m->memo, "作成日")) continue;
    for (const std::string& line : rows(m->memo))
      if (contains(line, "作成日") && contains(unblanked(line), "年月日"))
        out.push_back({Level::kWarning, "date-blank", 0, "作成日が空欄です（" + line + "）"});
    const std::size_t at = m->memo.find("作成者");
    if (at == std::string::npos) continue;
    const std::string author = unblanked(m->memo.substr(at));
    for (const auto& p : fam.persons()) {
      const std::string name = unblanked(p.name);
      // People without a name are passed over, and any death date not in the kBlank state counts
      // as dead.
      if (name.empty() || p.death.state == family::LifeDate::State::kBlank) continue;
      if (contains(author, name))
        out.push_back({Level::kWarning, "author-dead", p.absid,
                       "作成者に亡くなった人（" + p.name + "）が書かれています"});
    }
  }
}

bool any_drawing_rule(const std::string& rule) {
  return rule == "decedent-missing" || rule == "person-unlinked" || rule == "date-invalid";
}

}  // namespace

std::vector<Finding> check(const std::vector<RegistryEntry>& objects,
                           std::optional<DiagramKind> kind) {
  std::vector<Finding> out = check(objects);
  if (!kind) return out;
  // A 相続関係説明図 keeps just the findings whose rule any_drawing_rule names; any other kind also gets
  // the family rules.
  if (*kind == DiagramKind::kSetsumei) {
    std::erase_if(out, [](const Finding& f) { return !any_drawing_rule(f.rule); });
    return out;
  }
  family_rules(objects, out);
  return out;
}

}  // namespace vemmo::ichiran
