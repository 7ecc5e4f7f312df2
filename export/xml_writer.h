// Escaping of text for XML documents.
#pragma once

#include <string>
#include <string_view>

namespace vemmo {

// Escapes &, <, >, " and ' for use in element text and attribute values.
std::string xml_escape(std::string_view text);

}  // namespace vemmo
