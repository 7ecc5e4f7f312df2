// Installed font families as fontconfig knows them, under every name a family carries.
#pragma once

#include <string>
#include <vector>

namespace vemmo {

// Every name of the installed family that answers to `family` under any of its names
// ("IPA明朝" gives IPAMincho and IPA明朝 alike), in fontconfig's order; empty when no installed
// font has a family of that name. fontconfig lists only installed fonts here, it never
// substitutes one.
std::vector<std::string> family_names(const std::string& family);

// True when some installed font carries `family` as one of its family names.
bool family_installed(const std::string& family);

// True when `family` is in `listed` under the name given or under another name of the same
// installed family. Toolkits list one name per family, chosen by the locale, so a family stored
// as "IPA明朝" must still be found in a list that says "IPAMincho".
bool family_in_list(const std::string& family, const std::vector<std::string>& listed);

}  // namespace vemmo
