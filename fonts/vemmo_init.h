// The settings file: the registered display font, kept as a small dictionary of texts.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemmo {

inline constexpr const char* dicfile = "./vemmo_init.dic";
inline constexpr const char* keyname = "subfontname";
// A settings file holds a font family or two; a larger file is not read at all.
inline constexpr std::size_t kMaxSettingsBytes = 16 * 1024;

// Texts to texts, in the order of their entries.
using Vemmodic = std::vector<std::pair<std::string, std::string>>;

// Shows an error message (title, text); the caller decides how.
using ErrorReport = std::function<void(const std::string& title, const std::string& text)>;

// The per-user configuration folder: $XDG_CONFIG_HOME (else ~/.config), then vemmo_svg; "" when
// there is no home folder.
std::string user_config_dir();

// Where the settings are read from and written to: the current folder's file (dicfile) when the
// folder takes new files. Otherwise (a program started from a read-only folder) the per-user
// folder's file; until that one exists, a file in the current folder is still read.
struct SettingsPlace {
  std::string load;
  std::string save;
};
SettingsPlace settings_place();

// The stream of a settings file; for one entry exactly the bytes that Python's pickler writes.
// Throws std::invalid_argument for a text that is not UTF-8.
std::string vemmodic_dumps(const Vemmodic& mdic);
// The dictionary in a settings stream, or nothing when it is damaged or holds anything but a
// dictionary of texts.
std::optional<Vemmodic> vemmodic_loads(std::string_view bytes);

// The dictionary stored at fdic. A missing file, or one of more than kMaxSettingsBytes, gives an
// empty one without a word; an unreadable or foreign file reports "ロードエラー" / "vemmo_init.dicからロードできません" and
// gives an empty one.
Vemmodic vemmodic_load(const std::string& fdic, const ErrorReport& report);
// Writes mdic to fdic, replacing its content; a missing folder of fdic (the per-user one at
// first) is made. A failure reports "セーブエラー" /
// "vemmo_init.dicへ書き出しできません". True when written.
bool vemmodic_save(const Vemmodic& mdic, const std::string& fdic, const ErrorReport& report);

}  // namespace vemmo
