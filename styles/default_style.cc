// The default box style command.
#include "styles/default_style.h"

#include "app/editor.h"
#include "app/tk/dialog.h"

namespace vemmo {

// The old record is copied before the overwrite so it can be returned. The notice shows only after
// the document has been changed and marked modified.
BoxStyleRecord set_default_box_styles(Editor& ed, const BoxLooksResult& result) {
  BoxStyleRecord before = ed.doc.default_box_styles;
  ed.doc.default_box_styles = style_record_from_looks(result);
  ed.set_modified();
  tk::show_info(ed.tk, "スタイルの既定値", "Boxスタイルの既定値を変更しました。");
  return before;
}

}  // namespace vemmo
