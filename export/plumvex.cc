// plumvex: canvas items to SVG elements, the document around them, and the module settings.
#include "export/plumvex.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "files/file_io.h"

namespace vemmo::plumvex {

namespace {

// Turns canvas items, read through a CanvasSource, into SVG elements and wraps them in a whole SVG
// document sized to the items. convert reads each item's options through ItemOptions, collects
// attributes in an ordered Style list and sets them on the element. Long texts are cut into tspan
// runs. Three module-wide settings, the warning mode, the segment mode and the platform sink, are
// set by warnings, configure and set_platform_warning, and are read during conversion through
// emit_warning and the single-segment case. self_check converts a fixed three-item canvas with
// warnings silenced and compares the result with an expected document.
int g_warnings = kWarnStderr;
// Used only for a line with smooth "0" and exactly four coordinates, where it chooses between
// segment_to_path and segment_to_line.
int g_segment = SEGMENT_TO_LINE;
// Called only in kWarnPlatform mode; while it is empty, those messages go to stderr with a shorter
// prefix.
std::function<void(const std::string&)> g_platform_sink;

// Lines accept "raw" besides these. Any other value except "0" is drawn straight, with a warning.
bool is_smooth(std::string_view s) {
  return s == "1" || s == "bezier" || s == "true";
}

// Reads one item's options through the lookup rules of its state.
class ItemOptions {
 public:
  // The state is read once here, so get and convert see it as it was at construction. type_ is
  // held by reference, so the caller's string must outlive this object, as convert's per-item type
  // does.
  ItemOptions(CanvasSource& c, long id, const std::string& type) : c_(c), id_(id), type_(type) {
    state_ = c_.option(id_, "state");
  }
  const std::string& state() const { return state_; }
  // The blanked options come back empty, which get and convert treat the same as unset.
  std::string raw(std::string_view name) {
    // Lines have no outline; the fill of an arc drawn as a bare arc does not count.
    if (type_ == "line" &&
        (name == "outline" || name == "activeoutline" || name == "disabledoutline"))
      return "";
    if (type_ == "arc" && (name == "fill" || name == "activefill" || name == "disabledfill") &&
        c_.option(id_, "style") == "arc")
      return "";
    return c_.option(id_, name);
  }
  // For example, state "active" and name "fill" try "activefill" first and fall back to "fill"
  // when it is empty; any other state reads the plain name.
  std::string get(std::string_view name) {
    if (state_ == "active") {
      std::string v = raw("active" + std::string(name));
      if (!v.empty()) return v;
    } else if (state_ == "disabled") {
      std::string v = raw("disabled" + std::string(name));
      if (!v.empty()) return v;
    }
    return raw(name);
  }
  // Asks whether the option exists at all, whatever its value; convert uses it to decide whether
  // an active or disabled width applies.
  bool has(std::string_view name) { return c_.has_option(id_, name); }

 private:
  CanvasSource& c_;
  long id_;
  const std::string& type_;
  std::string state_;
};

// Empty text gives 0, and so does text strtod cannot parse, since only its leading number is
// taken.
double to_number(const std::string& s) {
  return s.empty() ? 0.0 : std::strtod(s.c_str(), nullptr);
}

// An ordered list of SVG attributes; empty values are left out when they are set.
using Style = std::vector<std::pair<std::string_view, std::string>>;  // names are literals

// An existing key keeps its first position, so attribute order is fixed by the first put. Putting
// "" keeps the slot but leaves the attribute out when applied.
void put(Style& s, std::string_view key, std::string value) {
  for (auto& [k, v] : s) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  s.emplace_back(key, std::move(value));
}

// Gives an empty string when the key was never put.
std::string style_value(const Style& s, std::string_view key) {
  for (const auto& [k, v] : s)
    if (k == key) return v;
  return "";
}

// The values are moved out, so a Style is spent after this call; anything still needed must be
// read before it.
void apply_style(svg::Element& e, Style& s) {
  for (auto& [k, v] : s)
    if (!v.empty()) e.set(k, std::move(v));
}

// The byte offsets at which a text is cut into pieces of at most kRunChars characters; a
// character is never cut, nor a pair of surrogates as Tcl may hold one (ED A0..AF, ED B0..BF).
std::vector<std::size_t> run_ends(std::string_view text) {
  // chars counts lead bytes since the last cut, so each character counts once whatever its length.
  std::vector<std::size_t> ends;
  std::size_t chars = 0;
  bool high_surrogate = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // UTF-8 continuation bytes (10xxxxxx) belong to the character already counted.
    if ((c & 0xC0) == 0x80) continue;
    // The cut falls before the character that would exceed kRunChars. After a high surrogate it is
    // put off by one character, so that run holds one more.
    if (chars == kRunChars && !high_surrogate) {
      ends.push_back(i);
      chars = 0;
    }
    // Recorded for the current character and tested at the next lead byte: a lead byte ED followed
    // by A0..AF.
    high_surrogate = c == 0xED && i + 1 < text.size() &&
                     (static_cast<unsigned char>(text[i + 1]) & 0xF0) == 0xA0;
    ++chars;
  }
  // The last end is always the text's size, so empty or short text yields one end and
  // split_into_runs leaves it whole.
  ends.push_back(text.size());
  return ends;
}

// Whether the text holds a character Unicode counts as white space (the ideographic space
// among them), by its UTF-8 bytes.
bool has_white_space(std::string_view text) {
  static constexpr std::string_view kSpaces[] = {" ",      "\t",     "\n",     "\v",     "\f",
                                                 "\r",     "\u0085", "\u00a0", "\u1680", "\u2028",
                                                 "\u2029", "\u202f", "\u205f", "\u3000"};
  // Plain substring search for each listed space. The U+2000 range is handled below by its shared
  // two-byte prefix.
  for (std::string_view s : kSpaces)
    if (text.find(s) != std::string_view::npos) return true;
  // U+2000 to U+200A: E2 80 80 to E2 80 8A.
  for (std::size_t i = text.find("\xe2\x80"); i != std::string_view::npos;
       i = text.find("\xe2\x80", i + 1))
    if (i + 2 < text.size() && static_cast<unsigned char>(text[i + 2]) <= 0x8a) return true;
  return false;
}

// A long row as one <text> of <tspan> pieces without positions of their own: the renderer lays
// them out one after the other, as it would the whole row; nothing when the row is short.
bool split_into_runs(svg::Element& element, const std::string& text,
                     const TextFunction& tounicode) {
  // Every piece ends on a character boundary, so each one can go through tounicode on its own.
  const std::vector<std::size_t> ends = run_ends(text);
  if (ends.size() < 2) return false;
  // The element's own text is cleared; the runs become its only content.
  element.text = "";
  std::size_t start = 0;
  for (std::size_t end : ends) {
    svg::Element piece("tspan");
    const std::string part = text.substr(start, end - start);
    piece.text = tounicode ? tounicode(part) : part;
    element.children.push_back(std::move(piece));
    start = end;
  }
  return true;
}

}  // namespace

// An unknown mode throws and leaves the current mode unchanged.
void warnings(int mode) {
  if (mode != kWarnPlatform && mode != kWarnStderr && mode != kWarnIgnore)
    throw std::invalid_argument("invalid warnings mode: " + std::to_string(mode));
  g_warnings = mode;
}

int warnings_mode() {
  return g_warnings;
}

// Flags are applied in order, so the last segment flag wins. A bad flag throws after the earlier
// ones have taken effect, and an empty list changes nothing.
void configure(std::initializer_list<int> flags) {
  for (int f : flags) {
    if (f == SEGMENT_TO_LINE || f == SEGMENT_TO_PATH) {
      g_segment = f;
    } else {
      throw std::invalid_argument("Please use one of constants: SEGMENT_TO_LINE, SEGMENT_TO_PATH");
    }
  }
}

int segment_mode() {
  return g_segment;
}

void set_platform_warning(std::function<void(const std::string&)> sink) {
  g_platform_sink = std::move(sink);
}

// In kWarnIgnore mode the message is dropped.
void emit_warning(const std::string& message) {
  if (g_warnings == kWarnStderr) {
    std::cerr << "plumvex2 warning: " << message << '\n';
  } else if (g_warnings == kWarnPlatform) {
    if (g_platform_sink) {
      g_platform_sink(message);
    } else {
      std::cerr << "warning: " << message << '\n';
    }
  }
}

// Only the namespace is set here; document_text adds the size and the viewBox.
svg::Element SVGdocument() {
  svg::Element root("svg");
  root.set("xmlns", svg::kSvgNamespace);
  return root;
}

// An empty colour stays empty, so put leaves the attribute out. Otherwise the canvas's rgb triple
// is formatted, as white becomes "#fff" in self_check.
std::string HTMLcolor(CanvasSource& canvas, const std::string& color) {
  if (color.empty()) return color;
  return svg::html_color(canvas.rgb(color));
}

// An empty items list means every item on the canvas. Each supported, non-hidden item adds one
// element, and a line adds up to two arrow heads after it.
std::vector<svg::Element> convert(CanvasSource& canvas, const std::vector<long>& items,
                                  const TextFunction& tounicode) {
  std::vector<svg::Element> out;
  const std::vector<long> ids = items.empty() ? canvas.items() : items;
  out.reserve(ids.size());
  for (long id : ids) {
    const std::string type = canvas.type(id);
    if (type != "line" && type != "oval" && type != "polygon" && type != "rectangle" &&
        type != "text" && type != "arc") {
      emit_warning("Items of type '" + type + "' are not supported.");
      continue;
    }
    ItemOptions opt(canvas, id, type);
    if (opt.state() == "hidden") continue;
    const svg::Coords coords = canvas.coords(id);

    Style style;
    // The outline colour becomes the stroke. A missing fill becomes "none" rather than being left
    // out.
    put(style, "stroke", HTMLcolor(canvas, opt.get("outline")));
    std::string fill = opt.get("fill");
    put(style, "fill", fill.empty() ? "none" : HTMLcolor(canvas, fill));
    // When active, the larger of width and activewidth is used, so width 2 with activewidth 1
    // stays 2. When disabled, disabledwidth replaces width only when it is positive.
    double width = to_number(opt.raw("width"));
    if (opt.state() == "active" && opt.has("activewidth")) {
      width = std::max(width, to_number(opt.raw("activewidth")));
    } else if (opt.state() == "disabled" && opt.has("disabledwidth")) {
      double w = to_number(opt.raw("disabledwidth"));
      if (w > 0) width = w;
    }
    // Width 1 is left out. Any other width is written even when there is no stroke, as the text's
    // "0.0" in self_check shows.
    if (width != 1.0) put(style, "stroke-width", svg::fmt_float(width));
    // A zero-width stroke gets no dash attributes.
    if (width != 0) {
      std::string dash = opt.raw("dash");
      if (opt.state() == "disabled") {
        if (std::string d = opt.raw("disableddash"); !d.empty()) dash = d;
      } else if (opt.state() == "active") {
        if (std::string d = opt.raw("activedash"); !d.empty()) dash = d;
      }
      if (!dash.empty()) {
        // A dash given as integers is used as it is. Otherwise the pattern is derived with the
        // width: "-." at width 2 gives 12,8,4,8 in self_check.
        auto ints = svg::dash_integers(dash);
        std::vector<int> pattern = ints ? *ints : svg::parse_dash(dash, width);
        put(style, "stroke-dasharray", svg::join_ints(pattern, ','));
        put(style, "stroke-dashoffset", opt.raw("dashoffset"));
      }
    }

    svg::Element element;
    if (type == "line") {
      // A canvas line is coloured by its fill, so that value moves to the stroke and the fill is
      // cleared.
      put(style, "stroke", style_value(style, "fill"));
      put(style, "fill", "none");
      put(style, "stroke-linecap", svg::cap_style(opt.raw("capstyle")));
      std::string smooth = opt.raw("smooth");
      bool as_polyline = false;
      if (is_smooth(smooth)) {
        element = svg::smoothline(coords);
      } else if (smooth == "raw") {
        element = svg::cubic_bezier(coords);
      } else {
        if (smooth != "0")
          emit_warning("Unknown smooth type: " + smooth + ". Falling back to smooth=0");
        // An unknown smooth value with four coordinates still becomes a polyline, since only "0"
        // reaches the single-segment case.
        if (smooth == "0" && coords.size() == 4) {
          element = g_segment == SEGMENT_TO_PATH ? svg::segment_to_path(coords)
                                                 : svg::segment_to_line(coords);
        } else {
          as_polyline = true;
          element = svg::polyline(coords);
        }
      }
      // A join style is set only for polylines; a lone segment has no joins.
      if (as_polyline) {
        put(style, "fill", "none");
        put(style, "stroke-linejoin", svg::join_style(opt.raw("joinstyle")));
      }
      // Read before apply_style empties the style.
      const std::string head_fill = style_value(style, "stroke");
      apply_style(element, style);
      out.push_back(std::move(element));
      const std::string arrow = opt.raw("arrow");
      size_t n = coords.size();
      // The first head points toward coords[0..1] from coords[2..3], and the last toward the final
      // pair from the pair before it. Each head is filled with the line's stroke colour.
      if (n >= 4 && (arrow == "first" || arrow == "both" || arrow == "last")) {
        auto shape = svg::parse_arrowshape(opt.raw("arrowshape"));
        auto head = [&](double x0, double y0, double x1, double y1) {
          svg::Element h = svg::arrow_head(x0, y0, x1, y1, shape);
          if (!head_fill.empty()) h.set("fill", head_fill);
          out.push_back(std::move(h));
        };
        if (arrow == "first" || arrow == "both") head(coords[2], coords[3], coords[0], coords[1]);
        if (arrow == "last" || arrow == "both")
          head(coords[n - 4], coords[n - 3], coords[n - 2], coords[n - 1]);
      }
      // Lines are complete here, so the common apply and push at the end are skipped.
      continue;
    }
    if (type == "polygon") {
      std::string smooth = opt.raw("smooth");
      if (is_smooth(smooth)) {
        element = svg::smoothpolygon(coords);
      } else {
        if (smooth != "0")
          emit_warning("Unknown smooth type: " + smooth + ". Falling back to smooth=0");
        element = svg::polygon(coords);
      }
      // Overlapping parts of a self-crossing polygon are left unfilled.
      put(style, "fill-rule", "evenodd");
      put(style, "stroke-linejoin", svg::join_style(opt.raw("joinstyle")));
    } else if (type == "oval") {
      element = svg::oval(coords);
    } else if (type == "rectangle") {
      element = svg::rectangle(coords);
    } else if (type == "arc") {
      std::string arc_style = opt.raw("style");
      element =
          svg::arc(coords, to_number(opt.raw("start")), to_number(opt.raw("extent")), arc_style);
      if (arc_style == "arc") put(style, "fill", "none");
    } else {  // text
      // The empty stroke keeps text outlines out; only the fill colours the text.
      put(style, "stroke", "");
      element = svg::Element("text");
      element.set("x", svg::fmt_float(coords.empty() ? 0.0 : coords[0]));
      const std::string font = opt.raw("font");
      auto box = canvas.bbox({id});
      long top = box ? (*box)[1] : 0;
      // The top of the item's box plus the font's ascent gives the baseline, as 59 + 11 = 70 in
      // self_check.
      element.set("y", std::to_string(top + canvas.font_metric(font, "ascent")));
      std::string text = opt.raw("text");
      // Renderers drop white space at the ends of a text and join blanks in a row (librsvg
      // counts the ideographic space among them); the canvas draws every one.
      if (has_white_space(text)) element.set("xml:space", "preserve");
      element.text = tounicode ? tounicode(text) : text;
      const auto& fa = canvas.font_actual(font);
      auto actual = [&fa](const char* key) {
        auto it = fa.find(key);
        return it == fa.end() ? std::string() : it->second;
      };
      put(style, "fill", HTMLcolor(canvas, opt.get("fill")));
      put(style, "text-anchor", svg::text_anchor(opt.raw("anchor")));
      put(style, "font-family", actual("family"));
      double size = to_number(actual("size"));
      // A positive size is in points and gets "pt". A negative size is pixels, written as its
      // absolute value without a unit.
      put(style, "font-size", size > 0 ? svg::fmt_float(size) + "pt" : svg::fmt_float(-size));
      put(style, "font-style", svg::font_style(actual("slant")));
      put(style, "font-weight", svg::font_weight(actual("weight")));
      bool over = to_number(actual("overstrike")) != 0;
      bool under = to_number(actual("underline")) != 0;
      if (over && under) {
        put(style, "text-decoration", "underline line-through");
      } else if (over) {
        put(style, "text-decoration", "line-through");
      } else if (under) {
        put(style, "text-decoration", "underline");
      }
      // Runs replace the element's text only when the text is long; the return value is not needed
      // here.
      split_into_runs(element, text, tounicode);
    }
    apply_style(element, style);
    out.push_back(std::move(element));
  }
  return out;
}

std::string document_text(CanvasSource& canvas, const std::vector<long>& items, double margin,
                          const TextFunction& tounicode) {
  svg::Element root = SVGdocument();
  std::vector<svg::Element> children = convert(canvas, items, tounicode);
  // A canvas without items has no bounding box: the document is then only the margin.
  std::array<long, 4> box = canvas.bbox(items).value_or(std::array<long, 4>{0, 0, 0, 0});
  // In self_check the box 9,9,131,201 with margin 30 gives origin −21,−21 and size 182 by 252.
  double x1 = box[0] - margin, y1 = box[1] - margin, x2 = box[2] + margin, y2 = box[3] + margin;
  double dx = x2 - x1, dy = y2 - y1;
  root.set("width", svg::fmt_fixed3(dx));
  root.set("height", svg::fmt_fixed3(dy));
  root.set("viewBox", svg::fmt_fixed3(x1) + " " + svg::fmt_fixed3(y1) + " " + svg::fmt_fixed3(dx) +
                          " " + svg::fmt_fixed3(dy));
  return svg::serialize_document(root, children);
}

void saveall(const std::string& filename, CanvasSource& canvas, const std::vector<long>& items,
             double margin, const TextFunction& tounicode) {
  // The whole document is built before replace_file is called, so a conversion that throws leaves
  // the file untouched.
  replace_file(filename, document_text(canvas, items, margin, tounicode));
}

namespace {

// A canvas of three fixed items, enough to exercise numbers, colours, dashes and escaping.
class BuiltinCanvas : public CanvasSource {
 public:
  std::vector<long> items() override { return {1, 2, 3}; }
  std::string type(long id) override { return id == 1 ? "rectangle" : id == 2 ? "line" : "text"; }
  svg::Coords coords(long id) override {
    if (id == 1) return {50, 50, 130, 200};
    if (id == 2) return {10, 10.5, 20, 30, 40, 30};
    return {90, 60};
  }
  // Every other option is empty, so state is the normal one and no active or disabled option
  // applies.
  std::string option(long id, std::string_view name) override {
    if (name == "width") return id == 3 ? "0" : id == 2 ? "2" : "1";
    if (id == 1 && name == "outline") return "black";
    if (id == 1 && name == "fill") return "white";
    if (id == 2 && name == "fill") return "#E4E4E4";
    if (id == 2 && name == "dash") return "-.";
    if (id == 2 && name == "dashoffset") return "0";
    if (id == 2 && name == "smooth") return "0";
    if (id == 2 && name == "joinstyle") return "round";
    if (id == 2 && name == "capstyle") return "butt";
    if (id == 3 && name == "fill") return "black";
    if (id == 3 && name == "anchor") return "n";
    if (id == 3 && name == "text") return "甲<&>";
    return "";
  }
  // Always false, so the active and disabled widths are never consulted.
  bool has_option(long, std::string_view) override { return false; }
  std::optional<std::array<long, 4>> bbox(const std::vector<long>& ids) override {
    // Item 3 alone gives the text's box for its baseline; any other request gets the box of the
    // whole drawing.
    if (ids.size() == 1 && ids[0] == 3) return std::array<long, 4>{80, 59, 100, 73};
    return std::array<long, 4>{9, 9, 131, 201};
  }
  std::array<unsigned, 3> rgb(const std::string& color) override {
    if (color == "white") return {65535, 65535, 65535};
    if (color == "#E4E4E4") return {0xe4e4, 0xe4e4, 0xe4e4};
    return {0, 0, 0};
  }
  const std::map<std::string, std::string>& font_actual(const std::string&) override {
    static const std::map<std::string, std::string> actual = {
        {"family", "IPA明朝"}, {"size", "10"},     {"weight", "bold"},
        {"slant", "roman"},    {"underline", "0"}, {"overstrike", "0"}};
    return actual;
  }
  // Each metric is 11, which serves as the text's ascent.
  long font_metric(const std::string&, std::string_view) override { return 11; }
};

}  // namespace

bool self_check() noexcept {
  try {
    BuiltinCanvas c;
    // Warnings are silenced so that the line's "0" smooth and the unsupported-type path write
    // nothing while checking.
    const int saved = g_warnings;
    g_warnings = kWarnIgnore;
    std::string text = document_text(c, {}, 30);
    g_warnings = saved;
    // The comparison is exact, so any change in attribute order, number format, colour form or
    // escaping makes this return false.
    return text ==
           "<?xml version=\"1.0\" ?><!DOCTYPE svg  PUBLIC '-//W3C//DTD SVG 1.1//EN'  "
           "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'><svg "
           "xmlns=\"http://www.w3.org/2000/svg\" width=\"182.000\" height=\"252.000\" "
           "viewBox=\"-21.000 -21.000 182.000 252.000\"><rect x=\"50.0\" y=\"50.0\" "
           "width=\"80.0\" height=\"150.0\" stroke=\"#000\" fill=\"#fff\"/><polyline "
           "points=\"10.0,10.5 20.0,30.0 40.0,30.0\" stroke=\"#e4e4e4\" fill=\"none\" "
           "stroke-width=\"2.0\" stroke-dasharray=\"12,8,4,8\" stroke-dashoffset=\"0\" "
           "stroke-linejoin=\"round\"/><text x=\"90.0\" y=\"70\" fill=\"#000\" "
           "stroke-width=\"0.0\" text-anchor=\"middle\" font-family=\"IPA明朝\" "
           "font-size=\"10.0pt\" font-weight=\"bold\">甲&lt;&amp;&gt;</text></svg>";
  } catch (...) {
    // Any exception from the conversion counts as a failed check.
    return false;
  }
}

}  // namespace vemmo::plumvex
