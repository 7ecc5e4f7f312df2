// The converter's view of a real Tk canvas, with font and colour answers kept for one export.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/tk/interp.h"
#include "export/plumvex.h"

namespace vemmo {

// Reads items, options, bounding boxes, colours and fonts from a Tk canvas. Tk rebuilds a font
// or colour that no widget holds on every query (hundreds of microseconds), so the answers are
// kept per description for the life of this object: make one per export.
class TkCanvasSource : public plumvex::CanvasSource {
 public:
  TkCanvasSource(tk::Interp& interp, const std::string& canvas_path);
  ~TkCanvasSource() override;
  TkCanvasSource(const TkCanvasSource&) = delete;
  TkCanvasSource& operator=(const TkCanvasSource&) = delete;

  std::vector<long> items() override;
  std::string type(long id) override;
  svg::Coords coords(long id) override;
  std::string option(long id, std::string_view name) override;
  bool has_option(long id, std::string_view name) override;
  std::optional<std::array<long, 4>> bbox(const std::vector<long>& ids) override;
  std::array<unsigned, 3> rgb(const std::string& color) override;
  const std::map<std::string, std::string>& font_actual(const std::string& font) override;
  long font_metric(const std::string& font, std::string_view property) override;

 private:
  // The size of a font description given in pixels (negative), if it is one.
  std::optional<long> pixel_size(const std::string& font);
  // Runs the canvas widget command with these words after the path; the result is borrowed.
  Tcl_Obj* canvas_call(std::initializer_list<Tcl_Obj*> words);
  Tcl_Obj* id_obj(long id);
  const std::string& type_of(long id);
  Tcl_Obj* option_word(std::string_view name);

  tk::Interp& tk_;
  tk::Obj path_;
  Tcl_CmdInfo info_{};
  long current_id_ = 0;  // the item whose id word and type are held below
  tk::Obj current_obj_;
  std::string current_type_;
  std::map<std::string, tk::Obj, std::less<>> option_words_;
  std::unordered_map<std::string, std::array<unsigned, 3>> colors_;
  std::unordered_map<std::string, std::map<std::string, std::string>> fonts_;
  std::unordered_map<std::string, long> metrics_;
  std::unordered_map<std::string, tk::Obj> font_objs_;  // held so Tk keeps the fonts built
};

}  // namespace vemmo
