// JSON, CSV and GEDCOM from the File menu: the file dialogs, the writing and the messages.
#include "files/exchange_commands.h"

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "export/busy.h"
#include "files/doc_commands.h"
#include "files/exchange.h"
#include "files/file_io.h"
#include "files/gedcom_import.h"

namespace vemmo {

LoadedDocument ExchangeCommands::current() {
  auto& reg = ed_.doc.registry;
  // Each object whose type has a setcoords function registered has it run first, so the entries
  // copied below carry coordinates brought up to date.
  for (auto& e : reg.entries()) {
    auto it = ed_.setcoords_kind.find(e.obj->type);
    if (it != ed_.setcoords_kind.end()) it->second(*e.obj);
  }
  LoadedDocument d;
  d.vemmolist = reg.entries();
  d.absidnow = reg.absidnow();
  d.dispfontname = ed_.doc.tatefont;
  d.xmax = ed_.doc.xmax;
  d.ymax = ed_.doc.ymax;
  d.boxstyles = ed_.doc.default_box_styles;
  d.datestyle = ed_.doc.datestyle;
  return d;
}

// Shared by the three exports. `make` is document_json, persons_csv or gedcom, and it is handed a
// fresh snapshot from current().
void ExchangeCommands::write_out(const char* ext, const char* type_name,
                                 std::string (*make)(const LoadedDocument&)) {
  if (ed_.doc.registry.empty()) {
    tk::show_info(ed_.tk, "メッセージ", "データがありません");
    return;
  }
  // A document with a file name skips the save dialog: the output path comes from that name with
  // `ext`.
  const std::string doc_file = ed_.feature<DocFiles>() ? ed_.feature<DocFiles>()->filepathname() : std::string();
  // Builds the Tk -filetypes list. For example, "CSV" and ".csv" give "{{CSV} {.csv}} {{すべて} *}".
  const std::string types = std::string("{{") + type_name + "} {" + ext + "}} {{すべて} *}";
  const std::string path =
      doc_file.empty()
          ? ed_.tk.str({"tk_getSaveFile", "-parent", Editor::root, "-defaultextension", ext,
                        "-filetypes", types})
          : ed_.feature<DocFiles>()->get_fname_with_fpath(doc_file, ext);
  // An empty path means the dialog was cancelled.
  if (path.empty()) return;
  try {
    WatchCursor busy(ed_.tk);
    // A link under the chosen name is replaced, never written through.
    replace_file(path, make(current()), Replace::kNoFollow);
  } catch (const std::exception&) {
    tk::show_error(ed_.tk, kTitle, path + "に書き出せませんでした。");
    return;
  }
  tk::show_info(ed_.tk, kTitle, path + "に出力しました。");
}

void ExchangeCommands::json_out() { write_out(".json", "JSON", document_json); }
void ExchangeCommands::csv_out() { write_out(".csv", "CSV", persons_csv); }
void ExchangeCommands::gedcom_out() { write_out(".ged", "GEDCOM", gedcom); }

void ExchangeCommands::json_in() {
  // Without the DocFiles feature there is nowhere to open the result, so no dialog is shown.
  if (!ed_.feature<DocFiles>()) return;
  const std::string path =
      ed_.tk.str({"tk_getOpenFile", "-parent", Editor::root, "-filetypes",
                  "{{JSON} {.json}} {{すべて} *}"});
  if (path.empty()) return;
  LoadedDocument d;
  try {
    WatchCursor busy(ed_.tk);
    d = read_json_document(path);
  } catch (const DocumentError& e) {
    tk::show_error(ed_.tk, kLoadErrorTitle, e.what());
    return;
  }
  // Not a document file: it opens without a name, to be saved where the user says.
  ed_.feature<DocFiles>()->open_loaded(d, "");
}

void ExchangeCommands::gedcom_in() {
  if (!ed_.feature<DocFiles>()) return;
  const std::string path =
      ed_.tk.str({"tk_getOpenFile", "-parent", Editor::root, "-filetypes",
                  "{{GEDCOM} {.ged .GED}} {{すべて} *}"});
  if (path.empty()) return;
  LoadedDocument d;
  try {
    WatchCursor busy(ed_.tk);
    struct stat st {};
    // If stat fails, the size check is skipped and read_file reports the failure instead.
    if (file_system().stat(path, st) == 0 &&
        static_cast<std::size_t>(st.st_size) > GedcomLimits::max_bytes)
      throw GedcomError("ファイルが大きすぎます。");
    std::string bytes;
    try {
      bytes = read_file(path);
    } catch (const FileError&) {
      // Turned into GedcomError so that the single handler below shows every import failure.
      throw GedcomError(path + " を読めませんでした。");
    }
    // The editor's current tatefont is passed to the import.
    d = document_from_gedcom(bytes, ed_.doc.tatefont);
  } catch (const GedcomError& e) {
    tk::show_error(ed_.tk, kGedcomImportTitle, e.what());
    return;
  }
  ed_.feature<DocFiles>()->open_loaded(d, "");
}

}  // namespace vemmo
