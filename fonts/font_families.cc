// Family names through fontconfig.
#include "fonts/font_families.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace vemmo {

std::vector<std::string> family_names(const std::string& family) {
  std::vector<std::string> names;
  if (family.empty()) return names;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return names;
  // The pattern limits the listing to fonts having this family among any of their names, and only
  // FC_FAMILY is requested back.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
  if (fonts != nullptr) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcChar8* name = nullptr;
      // A font can carry several family names, read by index n until there is no match. Names
      // already seen from earlier fonts are skipped, so the order is that of first appearance.
      for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch;
           ++n) {
        std::string s(reinterpret_cast<const char*>(name));
        if (std::find(names.begin(), names.end(), s) == names.end()) names.push_back(s);
      }
    }
    FcFontSetDestroy(fonts);
  }
  if (objects != nullptr) FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return names;
}

bool family_installed(const std::string& family) {
  return !family_names(family).empty();
}

bool family_in_list(const std::string& family, const std::vector<std::string>& listed) {
  auto in_list = [&listed](const std::string& n) {
    return std::find(listed.begin(), listed.end(), n) != listed.end();
  };
  // An exact match is tried first and needs no fontconfig query; only otherwise are the family's
  // other names looked up.
  if (in_list(family)) return true;
  auto names = family_names(family);
  return std::any_of(names.begin(), names.end(), in_list);
}

}  // namespace vemmo
