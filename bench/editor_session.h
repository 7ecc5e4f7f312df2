// The editor as the program starts it, on a real Tk, for benchmarks that drive it directly.
#pragma once

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/check_platform.h"
#include "app/editor.h"
#include "app/operations.h"
#include "app/tk/interp.h"
#include "bench/large_document.h"
#include "files/doc_commands.h"

namespace vemmo::bench {

struct EditorSession {
  std::unique_ptr<tk::Interp> interp;
  std::unique_ptr<Editor> editor;

  // Nothing when the platform check refuses to run (it says why on standard output).
  static std::optional<EditorSession> start(const char* argv0) {
    Chkres chkres = start_check(probe_platform(), std::cout);
    if (!chkres.run.value_or(false)) return std::nullopt;
    EditorSession s;
    s.interp = tk::Interp::create(argv0);
    s.editor = std::make_unique<Editor>(*s.interp, chkres);
    install_operations(*s.editor);
    s.editor->build();
    s.interp->update();
    return s;
  }

  // Writes the large document to `file` and opens it as the menu's "開く" does.
  void open_large(const std::string& file) {
    write_large_document(file);
    editor->feature<DocFiles>()->open_file(file);
    interp->update();
  }
};

}  // namespace vemmo::bench
