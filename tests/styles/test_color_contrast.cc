// The text colour chosen for a colour button: black on light colours, white on dark ones.
#include <gtest/gtest.h>

#include <string>

#include "styles/color_contrast.h"

namespace vemmo {
namespace {

TEST(ColorContrast, TextColourFollowsTheLuminance) {
  struct Case {
    const char* colour;
    int r, g, b;  // as "winfo rgb" gives them
    const char* text;
  };
  const Case cases[] = {
      {"white", 65535, 65535, 65535, "black"},
      {"black", 0, 0, 0, "white"},
      {"#E4E4E4 (box background)", 0xE4E4, 0xE4E4, 0xE4E4, "black"},
      {"yellow", 65535, 65535, 0, "black"},
      {"blue", 0, 0, 65535, "white"},
      {"red", 65535, 0, 0, "black"},  // luminance 0.21: black reads a little better
      {"#808080", 0x8080, 0x8080, 0x8080, "black"},
      {"#555555", 0x5555, 0x5555, 0x5555, "white"},
      {"navy", 0, 0, 0x8080, "white"},
      {"lightblue", 0xADAD, 0xD8D8, 0xE6E6, "black"},
      {"#66cccc", 0x6666, 0xCCCC, 0xCCCC, "black"},
      {"darkgreen", 0, 0x6464, 0, "white"},
  };
  for (const Case& c : cases) EXPECT_STREQ(text_color_on(c.r, c.g, c.b), c.text) << c.colour;
}

}  // namespace
}  // namespace vemmo
