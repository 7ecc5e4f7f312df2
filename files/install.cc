// The document files' entries of the command table.
#include "files/install.h"

#include <memory>

#include "app/editor.h"
#include "files/doc_commands.h"
#include "files/exchange_commands.h"
#include "files/gedcom_import.h"

namespace vemmo {

// Registers DocFiles before anything else, because the event handler and every action below look
// it up through ed.feature<DocFiles>() when they run. The lambdas hold ed by reference, so the
// editor must outlive its command table.
void install_files(Editor& ed) {
  ed.set_feature(std::make_shared<DocFiles>(ed));
  // Opens any path sent through open_requested the same way the Open command does.
  ed.events.open_requested.on(
      [&ed](const std::string& path) { ed.feature<DocFiles>()->open_file(path); });
  auto& t = ed.ops;
  const char* m = Editor::file_menu;
  // Within a menu, order sets the place of each entry. New, Open, Save and Save As take 10 to 40.
  t.add({.name = "init_vemmo",
         .menu = m,
         .label = "新規",
         .order = 10,
         .accelerator = "Ctrl+N",
         .keys = {"<Control-Key-n>", "<Control-Key-N>"},
         .action = [&ed] { ed.feature<DocFiles>()->init_vemmo(); }});
  t.add({.name = "loadfrom",
         .menu = m,
         .label = "開く",
         .order = 20,
         .accelerator = "Ctrl+O",
         .keys = {"<Control-Key-o>", "<Control-Key-O>"},
         .action = [&ed] { ed.feature<DocFiles>()->loadfrom(); }});
  t.add({.name = "saveover",
         .menu = m,
         .label = "上書き保存",
         .order = 30,
         .accelerator = "Ctrl+S",
         .keys = {"<Control-Key-s>", "<Control-Key-S>"},
         .action = [&ed] { ed.feature<DocFiles>()->saveover(); }});
  // With Caps Lock the plain shortcuts arrive as capitals; Shift+Ctrl+S is Save As.
  t.add({.name = "saveas",
         .menu = m,
         .label = "名前を付けて保存",
         .order = 40,
         .accelerator = "Ctrl+Shift+S",
         .keys = {"<Control-Shift-Key-S>"},
         .action = [&ed] { ed.feature<DocFiles>()->saveas(); }});

  // Data in and out: JSON, CSV of persons, GEDCOM.
  auto exchange = std::make_shared<ExchangeCommands>(ed);
  const char* x = Editor::exchange_menu;
  // This entry opens the exchange submenu from the File menu, in group 3. The entries that follow
  // are placed in that submenu.
  t.add({.name = "exchange",
         .menu = m,
         .label = "エクスポート / インポート",
         .group = 3,
         .submenu = x});
  t.add({.name = "json_out",
         .menu = x,
         .label = "JSON出力",
         .order = 10,
         .action = [exchange] { exchange->json_out(); }});
  t.add({.name = "json_in",
         .menu = x,
         .label = "JSONから開く",
         .order = 20,
         .action = [exchange] { exchange->json_in(); }});
  // Group 1 sets the CSV and GEDCOM entries apart from the JSON entries, which give no group;
  // order counts again from 10 inside it.
  t.add({.name = "csv_out",
         .menu = x,
         .label = "人物一覧CSV出力",
         .group = 1,
         .order = 10,
         .action = [exchange] { exchange->csv_out(); }});
  t.add({.name = "gedcom_out",
         .menu = x,
         .label = "GEDCOM出力",
         .group = 1,
         .order = 20,
         .action = [exchange] { exchange->gedcom_out(); }});
  // The label comes from kGedcomImportTitle, so the menu entry and anything else using that title
  // stay the same.
  t.add({.name = "gedcom_in",
         .menu = x,
         .label = kGedcomImportTitle,
         .group = 1,
         .order = 30,
         .action = [exchange] { exchange->gedcom_in(); }});
}

}  // namespace vemmo
