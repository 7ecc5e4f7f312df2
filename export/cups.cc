// The CUPS commands' words and what their output says.
#include "export/cups.h"

#include <algorithm>
#include <cctype>

namespace vemmo::cups {

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string excerpt(std::string_view text, std::size_t lines, std::size_t bytes) {
  std::string out = trimmed(text);
  // The end of the last line kept.
  std::size_t end = std::string::npos;
  for (std::size_t n = 0, from = 0; n < lines; ++n, from = end + 1)
    if ((end = out.find('\n', from)) == std::string::npos) break;
  end = std::min(end, bytes);
  if (end >= out.size()) return out;
  // Back to the first byte of a character.
  while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
  out.resize(end);
  return trimmed(out) + "…";
}

std::vector<std::string> lpstat_printers_args() {
  return {kLpstat, "-e"};
}

std::vector<std::string> lpstat_default_args() {
  return {kLpstat, "-d"};
}

std::vector<std::string> parse_printers(std::string_view out) {
  std::vector<std::string> names;
  while (!out.empty()) {
    const size_t end = std::min(out.find('\n'), out.size());
    std::string name = trimmed(out.substr(0, end));
    out.remove_prefix(std::min(end + 1, out.size()));
    // A destination's name has no blanks: anything else is a message, not a printer.
    if (name.empty() || std::any_of(name.begin(), name.end(), blank)) continue;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

std::optional<std::string> parse_default(std::string_view out) {
  static constexpr std::string_view key = "system default destination:";
  const size_t at = out.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = out.substr(at + key.size());
  rest = rest.substr(0, std::min(rest.find('\n'), rest.size()));
  std::string name = trimmed(rest);
  if (name.empty()) return std::nullopt;
  return name;
}

std::vector<std::string> lp_args(const std::string& printer, const std::string& file) {
  return {kLp, "-d", printer, file};
}

std::optional<std::string> job_id(std::string_view out, const std::string& printer) {
  // A job on an instance ("office/duplex") is numbered on the printer itself.
  const std::string queue = printer.substr(0, printer.find('/'));
  if (queue.empty()) return std::nullopt;
  const std::string prefix = queue + "-";
  for (size_t at = out.find(prefix); at != std::string_view::npos; at = out.find(prefix, at + 1)) {
    // The name must start a word.
    if (at > 0 && !blank(out[at - 1]) && out[at - 1] != '(' && out[at - 1] != '"') continue;
    size_t end = at + prefix.size();
    while (end < out.size() && std::isdigit(static_cast<unsigned char>(out[end]))) ++end;
    if (end == at + prefix.size()) continue;
    if (end < out.size() && !blank(out[end]) && out[end] != ')' && out[end] != '"' &&
        out[end] != ',' && static_cast<unsigned char>(out[end]) < 0x80)
      continue;
    return std::string(out.substr(at, end - at));
  }
  return std::nullopt;
}

}  // namespace vemmo::cups
