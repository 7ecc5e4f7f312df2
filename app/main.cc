// vemmo_svg: the environment check, then the main window and its event loop.
#include <tk.h>

#include <csignal>
#include <iostream>
#include <string>
#include <string_view>

#include "app/check_platform.h"
#include "app/editor.h"
#include "app/operations.h"
#include "app/tk/interp.h"
#include "app/version.h"
#include "app/window_icon.h"

namespace {

constexpr const char* kUsage =
    "使い方: vemmo_svg [文書ファイル]\n"
    "  相続関係図エディタを起動します。文書ファイルを指定すると、それを開いた状態で始まります。\n"
    "  --version  バージョンを表示して終了します\n"
    "  --help     この説明を表示して終了します\n"
    "\n"
    "Usage: vemmo_svg [DOCUMENT]\n"
    "  Starts the inheritance diagram editor, with DOCUMENT opened when one is given.\n"
    "  --version  print the version and exit\n"
    "  --help     print this help and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit must fail the write that passes it, so the save reports the failure,
  // removes its temporary file and keeps the document open, rather than end the editor.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string document;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--version") {
      std::cout << vemmo::version << '\n';
      return 0;
    }
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "--" && i + 1 < argc) {
      document = argv[i + 1];
      break;
    }
    if (a.starts_with("-") || !document.empty()) {
      std::cerr << kUsage;
      return 2;
    }
    document = argv[i];
  }

  vemmo::Chkres chkres = vemmo::start_check(vemmo::probe_platform(), std::cout);
  if (!chkres.run.value_or(false)) return 0;
  try {
    auto interp = vemmo::tk::Interp::create(argv[0]);
    vemmo::Editor editor(*interp, chkres);
    vemmo::install_operations(editor);
    editor.build();
    vemmo::set_window_icon(*interp);
    if (!document.empty()) {
      // Opened from the event loop, so its messages and errors are handled as a menu's are,
      // and only once the window is on the screen: a notice (the document's display font)
      // must not come before the window it belongs to.
      auto& tk = *interp;
      const std::string open = tk.command(
          [&editor, document](const vemmo::tk::CallArgs&) {
            editor.events.open_requested.emit(document);
          });
      if (tk.integer({"winfo", "ismapped", vemmo::Editor::root})) {
        tk.call({"after", "idle", open});
      } else {
        const std::string mapped = tk.command([&tk, open](const vemmo::tk::CallArgs& a) {
          if (a.str(0) != vemmo::Editor::root) return;  // the children's Map events come here too
          tk.call({"bind", vemmo::Editor::root, "<Map>", ""});
          tk.call({"after", "idle", open});
        });
        tk.call({"bind", vemmo::Editor::root, "<Map>", vemmo::tk::Obj{mapped, "%W"}});
      }
    }
    Tk_MainLoop();
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
