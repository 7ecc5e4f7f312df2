// Where the texts of a person box stand, and the sizes that keep them in the box.
#include "model/box_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "model/font_desc.h"
#include "model/lattice.h"
#include "model/vemmo.h"
#include "text/unicode.h"

namespace vemmo {

std::size_t shown_rows(const std::string& form) {
  std::size_t rows = 0, row = 0;
  bool shown = false;
  const auto u = unicode::decode_utf8(form);
  if (!u) return form.empty() ? 0 : 1;
  for (char32_t c : *u) {
    if (c == U'\n') {
      if (shown) rows = row + 1;
      ++row;
      shown = false;
    } else if (c != U' ' && c != U'\t' && c != U'\r' && c != U'\u3000') {
      shown = true;
    }
  }
  if (shown) rows = row + 1;
  return rows;
}

double date_top(double box_top, double box_bottom, int date_size, std::size_t date_rows,
                bool four_char_group, int zoku_size, std::size_t zoku_rows) {
  const int fn = px(date_size);
  const double count = static_cast<double>(date_rows);
  const double top =
      four_char_group ? box_bottom - (fn * (count + 1) + fntsp) : box_bottom - (fn * count + fntsp);
  if (date_rows == 0 || zoku_rows == 0) return top;
  const double zoku_end = box_top + fntsp + static_cast<double>(zoku_rows) * px(zoku_size);
  if (zoku_end <= top) return top;
  return zoku_end + fntsp;
}

namespace {

// Squares may reach this far over the edge or into each other.
constexpr double kBearing = 1;

std::vector<std::string_view> rows_of(std::string_view s) {
  std::vector<std::string_view> rows;
  for (std::size_t start = 0;;) {
    const std::size_t nl = s.find('\n', start);
    rows.push_back(s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) return rows;
    start = nl + 1;
  }
}

// A row's width in squares: half-width characters take half a square.
double squares(std::string_view row) {
  const auto u = unicode::decode_utf8(row);
  if (!u) return static_cast<double>(row.size());
  double w = 0;
  for (char32_t c : *u) w += (c < 0x1100 || (c >= 0xFF61 && c <= 0xFF9F)) ? 0.5 : 1;
  return w;
}

std::size_t char_count(std::string_view s) {
  auto starts = unicode::char_starts(s);
  return starts ? starts->size() : s.size();
}

struct Area {
  BoxField field;
  double x0, y0, x1, y1;
  bool pushed = false;  // a date column moved down below the relationship
  double gap = HUGE_VAL;  // a date column's space below the relationship above it
};

// The areas the texts take at the given sizes, as the box draws them.
std::vector<Area> areas(const Vemmo& b, const BoxSizes& s) {
  std::vector<Area> out;
  const double X0 = b.kukei[0], Y0 = b.kukei[1], X1 = b.kukei[2], Y1 = b.kukei[3];
  const int sz = s[0], sn = s[1];

  const std::size_t zoku_rows = shown_rows(b.tate_zoku);
  if (zoku_rows > 0) {
    double w = 0;
    const auto rows = rows_of(b.tate_zoku);
    for (std::size_t i = 0; i < zoku_rows && i < rows.size(); ++i) w = std::max(w, squares(rows[i]));
    const double half = w * px(sz) / 2, x = X1 - sz;
    out.push_back({BoxField::kZoku, x - half, Y0 + fntsp, x + half,
                   Y0 + fntsp + static_cast<double>(zoku_rows) * px(sz)});
  }

  {
    const int fh = px(sn);
    std::size_t tct = 0;
    for (const auto& col : b.tate_name.cols) {
      auto w = unicode::split_words_utf8(col);
      tct = std::max(tct, w ? w->size() : std::size_t{1});
    }
    const double y0 = Y0 + ysize / 2.0 - std::trunc(static_cast<double>(tct) * fh / 2.0);
    const std::size_t n = b.tate_name.cols.size();
    double x = X0 + xsize / 2.0;
    if (n >= 2 && n % 2 == 1) x += static_cast<double>((n - 1) / 2) * fh;
    if (n >= 2 && n % 2 == 0) x += static_cast<double>(n / 2) * fh / 2.0;
    for (const auto& col : b.tate_name.cols) {
      const std::size_t shown = shown_rows(col);
      if (shown > 0) {
        double w = 0;
        for (const auto& r : rows_of(col)) w = std::max(w, squares(r));
        out.push_back({BoxField::kName, x - w * fh / 2, y0, x + w * fh / 2,
                       y0 + static_cast<double>(shown) * fh});
      }
      x -= fh;
    }
  }

  auto date = [&](BoxField f, const std::string& form, int size, double x, std::size_t above) {
    if (shown_rows(form) == 0) return;
    const auto rows = rows_of(form);
    std::size_t imx = 0;
    double w = 0;
    for (const auto& r : rows) {
      const std::size_t n = char_count(r);
      imx = std::max(imx, n);
      // A row of four is drawn as two of two, the second fntsp to the right.
      w = std::max(w, n == 4 ? squares(r) / 2 : squares(r));
    }
    const int fn = px(size);
    const double extra = imx == 4 ? fntsp : 0;
    const double top = date_top(Y0, Y1, size, rows.size(), imx == 4, sz, above);
    const double plain = date_top(Y0, Y1, size, rows.size(), imx == 4, sz, 0);
    double bottom = top;
    for (const auto& r : rows) bottom += char_count(r) == 4 ? 2 * fn : fn;
    Area a{f, x - w * fn / 2, top, x + w * fn / 2 + extra, bottom, top != plain};
    if (above > 0) a.gap = top - (Y0 + fntsp + static_cast<double>(above) * px(sz));
    out.push_back(a);
  };
  date(BoxField::kBirth, b.tate_birth, s[2], X1 - s[2], zoku_rows);
  date(BoxField::kDie, b.tate_die, s[3], X0 + s[3], 0);
  return out;
}

// The fields of every misfit at these sizes: each misfit's fields together. Once texts are
// made smaller, the relationship and the birth date below it must also keep fntsp apart, as
// when the date is moved down below it: touching, they would read as one text.
std::vector<std::vector<BoxField>> misfits(const Vemmo& b, const BoxSizes& s, bool shrinking) {
  std::vector<std::vector<BoxField>> out;
  const double X0 = b.kukei[0], Y0 = b.kukei[1], X1 = b.kukei[2], Y1 = b.kukei[3];
  const auto a = areas(b, s);
  for (const Area& r : a) {
    if (r.x0 < X0 - kBearing || r.x1 > X1 + kBearing || r.y0 < Y0 - kBearing) out.push_back({r.field});
    // A date pushed down by the relationship leaves the box because of both.
    if (r.y1 > Y1 + kBearing) {
      if (r.pushed) {
        out.push_back({BoxField::kZoku, r.field});
      } else {
        out.push_back({r.field});
      }
    } else if (shrinking && r.gap < fntsp) {
      out.push_back({BoxField::kZoku, r.field});
    }
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = i + 1; j < a.size(); ++j) {
      const Area &p = a[i], &q = a[j];
      if (p.field == q.field) continue;
      // The relationship and the birth date share a column: the date keeps below it.
      const auto pair = std::minmax(p.field, q.field);
      if (pair.first == BoxField::kZoku && pair.second == BoxField::kBirth) continue;
      if (p.x0 < q.x1 - kBearing && q.x0 < p.x1 - kBearing && p.y0 < q.y1 - kBearing &&
          q.y0 < p.y1 - kBearing)
        out.push_back({p.field, q.field});
    }
  }
  return out;
}

}  // namespace

BoxFit fit_box(const Vemmo& b) {
  BoxFit fit;
  fit.chosen = {b.size_zoku, b.size_name, b.size_birth, b.size_die};
  fit.drawn = fit.chosen;
  if (b.kukei.size() != 4) return fit;
  if (misfits(b, fit.drawn, false).empty()) return fit;
  for (;;) {
    const auto bad = misfits(b, fit.drawn, true);
    if (bad.empty()) return fit;
    // The largest text that takes part in a misfit and may still be made smaller.
    std::optional<std::size_t> pick;
    for (const auto& m : bad) {
      for (BoxField f : m) {
        const auto i = static_cast<std::size_t>(f);
        const int floor = std::min(kSmallestFitPt, fit.chosen[i]);
        if (fit.drawn[i] <= floor) continue;
        if (!pick || fit.drawn[i] > fit.drawn[*pick] || (fit.drawn[i] == fit.drawn[*pick] && i < *pick))
          pick = i;
      }
    }
    if (!pick) {
      for (const auto& m : bad)
        for (BoxField f : m)
          if (std::find(fit.overflowing.begin(), fit.overflowing.end(), f) == fit.overflowing.end())
            fit.overflowing.push_back(f);
      std::sort(fit.overflowing.begin(), fit.overflowing.end());
      return fit;
    }
    --fit.drawn[*pick];
  }
}

const char* field_word(BoxField f) {
  switch (f) {
    case BoxField::kZoku:
      return "続柄";
    case BoxField::kName:
      return "氏名";
    case BoxField::kBirth:
      return "生年月日";
    case BoxField::kDie:
      return "死亡年月日";
  }
  return "";
}

std::string fit_note(const BoxFit& fit) {
  if (!fit.fits()) {
    std::string fields;
    for (BoxField f : fit.overflowing) fields += (fields.empty() ? "" : "・") + std::string(field_word(f));
    return fields + "は" + std::to_string(kSmallestFitPt) + "ptまで小さくしてもボックスに収まりません";
  }
  if (!fit.shrunk()) return "";
  std::string parts;
  for (std::size_t i = 0; i < kBoxFields; ++i) {
    if (fit.drawn[i] == fit.chosen[i]) continue;
    parts += (parts.empty() ? "" : "、") + std::string(field_word(static_cast<BoxField>(i))) + " " +
             std::to_string(fit.chosen[i]) + "→" + std::to_string(fit.drawn[i]) + "pt";
  }
  return "ボックスに収まるよう小さく表示しています（" + parts + "）";
}

}  // namespace vemmo
