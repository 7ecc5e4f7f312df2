// PDF output, opening in Inkscape, and PostScript tiled over A4 sheets.
#include "export/print_output.h"

#include <sys/stat.h>
#include <tk.h>

#include <cstdlib>
#include <map>
#include <regex>

#include "app/editor.h"
#include "app/process.h"
#include "app/tk/dialog.h"
#include "export/busy.h"
#include "export/external.h"
#include "export/hv_pages.h"
#include "export/svg_output.h"
#include "files/backup.h"
#include "files/doc_commands.h"
#include "files/file_io.h"

namespace vemmo {

namespace {

constexpr const char* kTempSvgFailed = "一時ファイル(SVG)出力に失敗しました。";

// Pointer and key events are dropped while an external program runs: the window redraws,
// but nothing the user does starts a second command meanwhile.
int drop_input(ClientData, XEvent* event) {
  switch (event->type) {
    case ButtonPress:
    case ButtonRelease:
    case KeyPress:
    case KeyRelease:
    case MotionNotify:
      return 1;
    default:
      return 0;
  }
}

class BusyWindow {
 public:
  explicit BusyWindow(tk::Interp& tk) : tk_(tk) {
    try {
      tk_.call({"tk", "busy", "hold", Editor::root, "-cursor", "watch"});
      held_ = true;
    } catch (const tk::TclError&) {
    }
    Tk_CreateGenericHandler(drop_input, nullptr);
    tk_.update();
  }
  ~BusyWindow() {
    Tk_DeleteGenericHandler(drop_input, nullptr);
    if (held_) {
      try {
        tk_.call({"tk", "busy", "forget", Editor::root});
      } catch (const tk::TclError&) {
      }
    }
  }
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

  // Redraws what needs it; the dropped input never reaches a binding.
  void pump() {
    while (Tcl_DoOneEvent(TCL_DONT_WAIT | TCL_WINDOW_EVENTS | TCL_IDLE_EVENTS)) {
    }
  }

 private:
  tk::Interp& tk_;
  bool held_ = false;
};

// The file was written by the run that started at `since` (a file kept from before does not
// count).
bool written_since(const std::string& path, std::time_t since) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime >= since;
}

void remove_quietly(const std::string& path) {
  try {
    if (path_exists(path)) remove_file(path);
  } catch (const std::exception&) {
  }
}

}  // namespace

PrintOutput::PrintOutput(Editor& ed, SvgOutput& svg) : ed_(ed), svg_(svg) {}

std::string PrintOutput::temp_svg_name(const std::string& folder, std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::size_t n = std::strftime(buf, sizeof buf, "_%S%M%H_%d%m%Y_", &tm);
  return folder + "/tmp" + std::string(buf, n);
}

std::string PrintOutput::temp_folder() {
  std::string w = program_dir();
  // An installed program writes nothing beside itself, even where it could (as root).
  if (!installed_program(w) && dir_writable(w)) return w;
  const char* t = std::getenv("TMPDIR");
  std::string tmp = t != nullptr && t[0] == '/' ? t : "/tmp";
  return tmp;
}

std::vector<std::string> PrintOutput::inkscape_args(int major, const std::string& kind,
                                                    const std::string& in, const std::string& out) {
  if (major < 1) {
    if (kind == "pdf") return {"inkscape", "-f", in, "-A", out};
    if (kind == "eps") return {"inkscape", "-f", in, "-E", out};
    return {"inkscape", "-f", in};
  }
  if (kind.empty()) return {"inkscape", in};
  return {"inkscape", in, "--export-type=" + kind, "--export-filename=" + out};
}

std::vector<std::string> PrintOutput::poster_args(int down, int across, const std::string& eps,
                                                  const std::string& ps) {
  return {"poster", "-p" + std::to_string(down) + "x" + std::to_string(across) + "A4", eps,
          "-o" + ps};
}

int PrintOutput::inkscape_major(const std::function<void()>& waiting) {
  // Asked on the GUI thread only.
  static std::map<std::string, int> known;
  std::string path = detail::find_on_path("inkscape");
  if (path.empty()) return 1;
  auto it = known.find(path);
  if (it != known.end()) return it->second;
  std::string out;
  int major = 1;
  if (run_and_capture({path, "--version"}, out, waiting) == 0) {
    std::smatch mm;
    static const std::regex re("Inkscape ([0-9]+)\\.");
    if (std::regex_search(out, mm, re)) major = std::atoi(mm[1].str().c_str());
  }
  known[path] = major;
  return major;
}

std::string PrintOutput::ask_output_name(const std::string& ext) {
  const std::string doc_file = ed_.files ? ed_.files->filepathname() : std::string();
  if (!doc_file.empty()) return ed_.files->get_fname_with_fpath(doc_file, ext);
  return ed_.tk.str({"tk_getSaveFile", "-parent", Editor::root, "-defaultextension", ext});
}

int PrintOutput::run_busy(const std::vector<std::string>& argv) {
  BusyWindow busy(ed_.tk);
  return run_and_wait(argv, [&busy] { busy.pump(); });
}

int PrintOutput::inkscape_major_busy() {
  BusyWindow busy(ed_.tk);
  return inkscape_major([&busy] { busy.pump(); });
}

bool PrintOutput::write_temp_svg(const std::string& name) {
  if (svg_.svgout(name)) return true;
  // A write that failed half way leaves nothing behind.
  remove_quietly(name);
  tk::show_error(ed_.tk, "エラー", kTempSvgFailed);
  return false;
}

void PrintOutput::pdfout() {
  if (running_) return;
  if (ed_.doc.registry.empty()) {
    tk::show_info(ed_.tk, "メッセージ", "データがありません");
    return;
  }
  std::string pdf = ask_output_name(".pdf");
  if (pdf.empty()) return;
  Running running(running_);
  std::string tmp = temp_svg_name(temp_folder(), std::time(nullptr));
  if (!write_temp_svg(tmp)) return;
  std::time_t start = std::time(nullptr);
  int rc = run_busy(inkscape_args(inkscape_major_busy(), "pdf", tmp, pdf));
  // Inkscape 1.x may end with 0 without writing: only the file itself tells.
  if (rc != 0 || !written_since(pdf, start)) {
    tk::show_error(ed_.tk, "エラー", "PDF出力に失敗しました。");
  } else {
    tk::show_info(ed_.tk, "PDF出力", pdf + "に出力しました。");
  }
  remove_quietly(tmp);
}

void PrintOutput::inkscape() {
  if (running_) return;
  Running running(running_);
  tk::show_info(ed_.tk, "注意", "Inkscapeで開くために一旦svg形式で保存します");
  auto svg = svg_.svgout("", true);
  if (!svg) return;
  if (!start_detached(inkscape_args(inkscape_major_busy(), "", *svg, "")))
    tk::show_error(ed_.tk, "エラー", "Inkscapeの起動に失敗しました。");
}

void PrintOutput::psout() {
  if (running_) return;
  if (ed_.doc.registry.empty()) {
    tk::show_info(ed_.tk, "メッセージ", "データがありません");
    return;
  }
  std::string ps = ask_output_name(".ps");
  if (ps.empty()) return;
  HV_pages pages(ed_.tk, Editor::root, "分割枚数指定");
  pages.run();
  if (pages.result.empty()) return;
  Running running(running_);
  std::string tmp = temp_svg_name(temp_folder(), std::time(nullptr));
  const int major = inkscape_major_busy();
  // Inkscape 1.x writes a name ending in ".EPS" as ".eps".
  std::string eps = tmp + (major < 1 ? ".EPS" : ".eps");
  if (!write_temp_svg(tmp)) return;
  std::time_t start = std::time(nullptr);
  bool eps_ok = run_busy(inkscape_args(major, "eps", tmp, eps)) == 0 && written_since(eps, start);
  if (!eps_ok) {
    tk::show_error(ed_.tk, "エラー", "EPS出力に失敗しました。");
  } else {
    start = std::time(nullptr);
    int rc = run_busy(poster_args(pages.result[0], pages.result[1], eps, ps));
    if (rc != 0 || !written_since(ps, start)) {
      tk::show_error(ed_.tk, "エラー", "ps出力に失敗しました。");
    } else {
      tk::show_info(ed_.tk, "メッセージ", ps + "に出力しました。");
    }
  }
  remove_quietly(tmp);
  if (eps_ok) remove_quietly(eps);
}

}  // namespace vemmo
