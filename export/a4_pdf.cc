// One A4 PDF page from an SVG document, by librsvg and cairo.
#include "export/a4_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vemmo::a4 {

namespace {

// librsvg and cairo are opened when a page is first drawn. Linked to the program, they and the
// thirty libraries they need would add a tenth to every start-up, for a command most sessions
// never run. Each function keeps its declared type.
#define VEMMO_LIBRARY_FUNCTIONS(F)                                                           \
  F(rsvg, rsvg_handle_new_from_data)                                                       \
  F(rsvg, rsvg_handle_set_dpi)                                                             \
  F(rsvg, rsvg_handle_get_intrinsic_size_in_pixels)                                        \
  F(rsvg, rsvg_handle_render_document)                                                     \
  F(gobject, g_object_unref)                                                               \
  F(glib, g_error_free)                                                                    \
  F(cairo, cairo_create)                                                                   \
  F(cairo, cairo_destroy)                                                                  \
  F(cairo, cairo_status)                                                                   \
  F(cairo, cairo_status_to_string)                                                         \
  F(cairo, cairo_show_page)                                                                \
  F(cairo, cairo_set_source_rgb)                                                           \
  F(cairo, cairo_paint)                                                                    \
  F(cairo, cairo_scale)                                                                    \
  F(cairo, cairo_surface_destroy)                                                          \
  F(cairo, cairo_surface_finish)                                                           \
  F(cairo, cairo_surface_flush)                                                            \
  F(cairo, cairo_surface_status)                                                           \
  F(cairo, cairo_surface_write_to_png_stream)                                              \
  F(cairo, cairo_image_surface_create)                                                     \
  F(cairo, cairo_pdf_surface_create_for_stream)                                            \
  F(cairo, cairo_pdf_surface_set_metadata)

struct Api {
#define VEMMO_MEMBER(lib, name) decltype(&::name) name = nullptr;
  VEMMO_LIBRARY_FUNCTIONS(VEMMO_MEMBER)
#undef VEMMO_MEMBER
};

// The libraries by the names their Debian packages install; kept open for the process's life.
void* open_library(const char* soname) {
  void* h = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) throw RenderError(std::string(soname) + " cannot be loaded: " + dlerror());
  return h;
}

Api load_api() {
  void* rsvg = open_library("librsvg-2.so.2");
  void* gobject = open_library("libgobject-2.0.so.0");
  void* glib = open_library("libglib-2.0.so.0");
  void* cairo = open_library("libcairo.so.2");
  Api api;
  auto find = [](void* lib, const char* name) {
    void* f = dlsym(lib, name);
    if (f == nullptr) throw RenderError(std::string(name) + " is missing: " + dlerror());
    return f;
  };
#define VEMMO_FIND(lib, name) \
  api.name = reinterpret_cast<decltype(&::name)>(find(lib, #name));
  VEMMO_LIBRARY_FUNCTIONS(VEMMO_FIND)
#undef VEMMO_FIND
  return api;
}

// Loaded once, by whichever thread draws first; a failure is tried again on the next page.
const Api& api() {
  static const Api loaded = load_api();
  return loaded;
}

struct HandleFree {
  void operator()(RsvgHandle* h) const { api().g_object_unref(h); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleFree>;

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { api().cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { api().cairo_destroy(c); }
};

[[noreturn]] void fail(GError* err, const char* what) {
  std::string msg = what;
  if (err != nullptr) {
    msg += ": ";
    msg += err->message;
    api().g_error_free(err);
  }
  throw RenderError(msg);
}

Handle open_svg(const std::string& svg) {
  const Api& f = api();
  GError* err = nullptr;
  Handle h(
      f.rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err));
  if (!h) fail(err, "SVG cannot be read");
  f.rsvg_handle_set_dpi(h.get(), 96);
  return h;
}

Size size_of(RsvgHandle* h) {
  Size s;
  if (!api().rsvg_handle_get_intrinsic_size_in_pixels(h, &s.width, &s.height) || s.width <= 0 ||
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
  const Api& f = api();
  const RsvgRectangle viewport{l.x, l.y, l.width, l.height};
  GError* err = nullptr;
  if (!f.rsvg_handle_render_document(h, cr, &viewport, &err)) fail(err, "SVG cannot be drawn");
  if (f.cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    throw RenderError(f.cairo_status_to_string(f.cairo_status(cr)));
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

void refuse_too_much_text(const std::string& svg) {
  if (std::string why = too_much_text(svg); !why.empty()) throw TooMuchText(why);
}

std::string render_pdf(const std::string& svg, const Options& opt, const std::string& title) {
  refuse_too_much_text(svg);
  const Api& f = api();
  Handle h = open_svg(svg);
  const Size size = size_of(h.get());
  const Layout l = layout(size.width, size.height, opt);

  std::string pdf;
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      f.cairo_pdf_surface_create_for_stream(append, &pdf, l.page_width, l.page_height));
  if (!title.empty())
    f.cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
  f.cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "vemmo_svg");
  {
    std::unique_ptr<cairo_t, ContextFree> cr(f.cairo_create(surface.get()));
    draw_page(h.get(), cr.get(), l);
    f.cairo_show_page(cr.get());
    if (f.cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
      throw RenderError(f.cairo_status_to_string(f.cairo_status(cr.get())));
  }
  f.cairo_surface_finish(surface.get());
  if (f.cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw RenderError(f.cairo_status_to_string(f.cairo_surface_status(surface.get())));
  return pdf;
}

Picture render_png(const std::string& svg, const Options& opt, double dpi) {
  if (!(dpi > 0) || dpi > kMaxPictureDpi) throw RenderError("resolution out of range");
  refuse_too_much_text(svg);
  const Api& f = api();
  Handle h = open_svg(svg);
  const Size size = size_of(h.get());
  const Layout l = layout(size.width, size.height, opt);

  Picture pic;
  pic.layout = l;
  pic.width = pixels(l.page_width, dpi);
  pic.height = pixels(l.page_height, dpi);
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      f.cairo_image_surface_create(CAIRO_FORMAT_RGB24, pic.width, pic.height));
  if (f.cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw RenderError(f.cairo_status_to_string(f.cairo_surface_status(surface.get())));
  {
    std::unique_ptr<cairo_t, ContextFree> cr(f.cairo_create(surface.get()));
    // White paper under the drawing, as the sheet prints.
    f.cairo_set_source_rgb(cr.get(), 1, 1, 1);
    f.cairo_paint(cr.get());
    f.cairo_scale(cr.get(), dpi / 72, dpi / 72);
    draw_page(h.get(), cr.get(), l);
  }
  f.cairo_surface_flush(surface.get());
  if (f.cairo_surface_write_to_png_stream(surface.get(), append, &pic.png) != CAIRO_STATUS_SUCCESS)
    throw RenderError("PNG cannot be written");
  return pic;
}

}  // namespace vemmo::a4
