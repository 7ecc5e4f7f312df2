// The settings file codec and its file handling.
#include "fonts/vemmo_init.h"

#include <cerrno>

#include "files/file_io.h"
#include "files/pickle_reader.h"
#include "files/pickle_writer.h"

namespace vemmo {

std::string vemmodic_dumps(const Vemmodic& mdic) {
  Dict d;
  d.items.reserve(mdic.size());
  for (const auto& [k, v] : mdic) d.items.emplace_back(Value(k), Value(v));
  return pickle_dumps(d);
}

std::optional<Vemmodic> vemmodic_loads(std::string_view bytes) {
  Value v;
  try {
    v = pickle_loads(bytes, ReaderPolicy::plain());
  } catch (const PickleError&) {
    return std::nullopt;
  }
  if (!v.is_dict()) return std::nullopt;
  Vemmodic out;
  for (const auto& [k, val] : v.as_dict().items) {
    if (!k.is_str() || !val.is_str()) return std::nullopt;
    out.emplace_back(k.as_str(), val.as_str());
  }
  return out;
}

std::string user_config_dir() {
  std::string base = user_base_dir("XDG_CONFIG_HOME", ".config");
  return base.empty() ? "" : base + "/vemmo_svg";
}

SettingsPlace settings_place() {
  // A file is replaced through a new file beside it, so it is the folder that must take files.
  const std::string user = dir_writable(".") ? "" : user_config_dir();
  if (user.empty()) return {dicfile, dicfile};
  const std::string own = user + "/" + path_basename(dicfile);
  return {path_exists(own) || !path_exists(dicfile) ? own : dicfile, own};
}

Vemmodic vemmodic_load(const std::string& fdic, const ErrorReport& report) {
  std::string bytes;
  try {
    bytes = read_file(fdic, kMaxSettingsBytes);
  } catch (const FileError& e) {
    // The first run has no file yet. A file far larger than any the editor writes is not its
    // own (one planted in the working folder): it is not read, as if absent.
    if (e.code().value() == ENOENT || e.code().value() == EFBIG) return {};
    if (report) report("ロードエラー", "vemmo_init.dicからロードできません");
    return {};
  }
  auto d = vemmodic_loads(bytes);
  if (!d) {
    if (report) report("ロードエラー", "vemmo_init.dicからロードできません");
    return {};
  }
  return *d;
}

bool vemmodic_save(const Vemmodic& mdic, const std::string& fdic, const ErrorReport& report) {
  try {
    const std::string folder = path_dirname(fdic);
    if (!folder.empty() && !is_dir(folder)) make_dirs(folder);
    replace_file(fdic, vemmodic_dumps(mdic), Replace::kNoFollow);  // never through a planted link
    return true;
  } catch (const std::exception&) {
    if (report) report("セーブエラー", "vemmo_init.dicへ書き出しできません");
    return false;
  }
}

}  // namespace vemmo
