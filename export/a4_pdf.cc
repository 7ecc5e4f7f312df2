// One A4 PDF page from an SVG document, by librsvg and cairo.
#include "export/a4_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vemmo::a4 {

namespace {

struct HandleFree {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleFree>;

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

[[noreturn]] void fail(GError* err, const char* what) {
  std::string msg = what;
  if (err != nullptr) {
    msg += ": ";
    msg += err->message;
    g_error_free(err);
  }
  throw RenderError(msg);
}

Handle open_svg(const std::string& svg) {
  GError* err = nullptr;
  Handle h(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err));
  if (!h) fail(err, "SVG cannot be read");
  rsvg_handle_set_dpi(h.get(), 96);
  return h;
}

Size size_of(RsvgHandle* h) {
  Size s;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &s.width, &s.height) || s.width <= 0 ||
      s.height <= 0)
    throw RenderError("SVG has no size");
  return s;
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The one drawing of the page, shared by the PDF and the preview so that they cannot differ:
// the SVG at the layout's place, on a context whose unit is one point.
void draw_page(RsvgHandle* h, cairo_t* cr, const Layout& l) {
  const RsvgRectangle viewport{l.x, l.y, l.width, l.height};
  GError* err = nullptr;
  if (!rsvg_handle_render_document(h, cr, &viewport, &err)) fail(err, "SVG cannot be drawn");
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    throw RenderError(cairo_status_to_string(cairo_status(cr)));
}

// Dots for a length in points: rounded up, as PDF rasterisers size their pages, so that the
// preview and a rasterised PDF page match dot for dot.
int pixels(double pt, double dpi) {
  return std::max(1, static_cast<int>(std::ceil(pt * dpi / 72 - 1e-9)));
}

}  // namespace

Size svg_size(const std::string& svg) {
  return size_of(open_svg(svg).get());
}

std::string render_pdf(const std::string& svg, const Options& opt, const std::string& title) {
  Handle h = open_svg(svg);
  const Size size = size_of(h.get());
  const Layout l = layout(size.width, size.height, opt);

  std::string pdf;
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      cairo_pdf_surface_create_for_stream(append, &pdf, l.page_width, l.page_height));
  if (!title.empty())
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "vemmo_svg");
  {
    std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
    draw_page(h.get(), cr.get(), l);
    cairo_show_page(cr.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
      throw RenderError(cairo_status_to_string(cairo_status(cr.get())));
  }
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw RenderError(cairo_status_to_string(cairo_surface_status(surface.get())));
  return pdf;
}

Picture render_png(const std::string& svg, const Options& opt, double dpi) {
  if (!(dpi > 0) || dpi > kMaxPictureDpi) throw RenderError("resolution out of range");
  Handle h = open_svg(svg);
  const Size size = size_of(h.get());
  const Layout l = layout(size.width, size.height, opt);

  Picture pic;
  pic.layout = l;
  pic.width = pixels(l.page_width, dpi);
  pic.height = pixels(l.page_height, dpi);
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, pic.width, pic.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw RenderError(cairo_status_to_string(cairo_surface_status(surface.get())));
  {
    std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
    // White paper under the drawing, as the sheet prints.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), dpi / 72, dpi / 72);
    draw_page(h.get(), cr.get(), l);
  }
  cairo_surface_flush(surface.get());
  if (cairo_surface_write_to_png_stream(surface.get(), append, &pic.png) != CAIRO_STATUS_SUCCESS)
    throw RenderError("PNG cannot be written");
  return pic;
}

}  // namespace vemmo::a4
