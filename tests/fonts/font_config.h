// A font configuration holding only the installed fonts of chosen families, for one test.
#pragma once

#include <fontconfig/fontconfig.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace vemmo::testing {

// The files of the installed fonts of a family, under the configuration in force.
inline std::vector<std::string> font_files(const std::string& family) {
  std::vector<std::string> files;
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
  if (FcFontSet* fs = FcFontList(nullptr, p, os)) {
    for (int i = 0; i < fs->nfont; ++i) {
      FcChar8* f = nullptr;
      if (FcPatternGetString(fs->fonts[i], FC_FILE, 0, &f) == FcResultMatch)
        files.emplace_back(reinterpret_cast<const char*>(f));
    }
    FcFontSetDestroy(fs);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  return files;
}

// From construction to destruction fontconfig (and a toolkit started meanwhile) sees only links
// to the files of the given families, through FONTCONFIG_FILE.
class FontConfig {
 public:
  explicit FontConfig(const std::vector<std::string>& families) : dir_("vemmo_fonts") {
    std::filesystem::create_directories(dir_.path() / "fonts");
    for (const auto& family : families)
      for (const auto& f : font_files(family))
        std::filesystem::create_symlink(
            f, dir_.path() / "fonts" / std::filesystem::path(f).filename());
    write_all(dir_ / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" +
                                       (dir_ / "fonts") + "</dir>\n<cachedir>" + (dir_ / "cache") +
                                       "</cachedir>\n</fontconfig>\n");
    if (const char* old = getenv("FONTCONFIG_FILE")) old_ = old;
    setenv("FONTCONFIG_FILE", (dir_ / "fonts.conf").c_str(), 1);
    FcInitReinitialize();
  }
  ~FontConfig() {
    if (old_)
      setenv("FONTCONFIG_FILE", old_->c_str(), 1);
    else
      unsetenv("FONTCONFIG_FILE");
    FcInitReinitialize();
  }
  FontConfig(const FontConfig&) = delete;
  FontConfig& operator=(const FontConfig&) = delete;

 private:
  TempDir dir_;
  std::optional<std::string> old_;
};

// The process works in a fresh folder while it lives (the settings file is found there).
class InTempDir {
 public:
  InTempDir() : dir_("vemmo_cwd"), old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~InTempDir() { std::filesystem::current_path(old_); }
  InTempDir(const InTempDir&) = delete;
  InTempDir& operator=(const InTempDir&) = delete;
  std::string file(const std::string& name) const { return dir_ / name; }

 private:
  TempDir dir_;
  std::filesystem::path old_;
};

}  // namespace vemmo::testing
