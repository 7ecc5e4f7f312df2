// Tk font objects, one per description: Tk keeps the font it found on the object, so drawing
// thousands of texts in a few fonts looks each font up once.
#pragma once

#include <map>
#include <string>

#include "app/tk/obj.h"
#include "model/font_desc.h"

namespace vemmo {

class FontObjects {
 public:
  const tk::Obj& get(const FontDesc& f) {
    std::string key =
        f.family + '\n' + std::to_string(f.size) + (f.bold ? "b" : "") + (f.italic ? "i" : "");
    auto it = by_description_.find(key);
    if (it != by_description_.end()) return it->second;
    tk::Args words{f.family, f.size};
    if (f.bold) words.emplace_back("bold");
    if (f.italic) words.emplace_back("italic");
    return by_description_.emplace(std::move(key), tk::Obj(words)).first->second;
  }

 private:
  std::map<std::string, tk::Obj> by_description_;
};

}  // namespace vemmo
