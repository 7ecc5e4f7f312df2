// The 表示 menu: the view's zoom. Only the view changes; the document, its coordinates and
// every file written stay the same at any zoom.
#pragma once

namespace vemmo {

class Editor;

class Zoom {
 public:
  explicit Zoom(Editor& ed) : ed_(ed) {}
  double factor() const;
  // One step up or down, keeping the sheet point at window position (wx, wy) in place.
  void larger(double wx, double wy);
  void smaller(double wx, double wy);
  // One step around the window's middle.
  void larger();
  void smaller();
  void actual();
  // The largest step showing the whole drawing, the drawing in the window's middle.
  void fit();
  // Binds Ctrl + the mouse wheel on the sheet (once the sheet exists).
  void bind_wheel();

 private:
  void set(double z, double wx, double wy);
  double window_width() const;
  double window_height() const;
  Editor& ed_;
};

void install_zoom(Editor& ed);

}  // namespace vemmo
