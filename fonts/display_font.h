// The display font of the sheet: the start-up decision, the Edit menu's change, registering the
// initial font in the settings file, and the undo of a change.
#pragma once

#include <string>

#include "fonts/vemmo_init.h"

namespace vemmo {

class Editor;

inline constexpr const char* deffontname = "IPA明朝";

// What the start-up decision settled on: the family, how ("init", "default", "choice",
// "cancel"), and the settings dictionary that was loaded.
struct StartupOutcome {
  std::string family;
  std::string outcome;
  Vemmodic dict;
};

class DisplayFont {
 public:
  // Takes over the font steps of Open and registers the reversal of "CHGDSPFONT".
  explicit DisplayFont(Editor& ed);

  // Start-up, while the main window is hidden: settles the display font.
  void setup_dispfont();
  // The registered family when installed, else the default when installed, else the chooser.
  StartupOutcome startup_dispfontset(const std::string& parent, const std::string& fdic,
                                     const std::string& deffont, const std::string& key);
  // Asks whether to register the family as the initial font and, on yes, writes it.
  void regist_font(const std::string& fontname, Vemmodic& dic, const std::string& key,
                   const std::string& fdic);
  // The chooser from the menu: the picked family (after the registration offer), or "".
  std::string menu_dispfontset(const std::string& parent, Vemmodic& dic, const std::string& fdic,
                               const std::string& key);

  // The Edit menu's font entry.
  void changedispfont();
  // Applies a family to everything drawn; records it unless an undo step runs. "" does nothing.
  void changedispfont_sub(const std::string& fntname);

  // Makes the family that of the sheet's texts and of the dialogs' fields.
  void set_font_name(const std::string& fntname);
  std::string mkfntlabel() const;
  void setfntmenulabel();

  // The settings of this run: empty at start, it only ever receives the registered font.
  Vemmodic vemmodic;

 private:
  Editor& ed_;
};

}  // namespace vemmo
