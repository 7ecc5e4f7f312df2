// The CUPS commands' words: the printers lpstat lists, the default it names, the lp command and
// the job lp reports (no Tk).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemmo::cups {

// The programs printing needs; both must be on the PATH.
inline constexpr const char* kLp = "lp";
inline constexpr const char* kLpstat = "lpstat";

// Commands whose output is read: run in the C locale, whose words are fixed.
std::vector<std::string> lpstat_printers_args();  // lpstat -e: one destination a line
std::vector<std::string> lpstat_default_args();   // lpstat -d

// The destinations of `lpstat -e`, in its order, each once; blank lines and surrounding blanks
// are left out.
std::vector<std::string> parse_printers(std::string_view out);
// The default destination of `lpstat -d` ("system default destination: NAME"), or nothing.
std::optional<std::string> parse_default(std::string_view out);

// Prints one file on one printer: lp -d PRINTER FILE.
std::vector<std::string> lp_args(const std::string& printer, const std::string& file);

// The job lp reports ("request id is PRINTER-12 (1 file(s))", in whatever language): the first
// word made of the printer's name (an instance's "/..." aside), a hyphen and digits; nothing
// when lp named no job.
std::optional<std::string> job_id(std::string_view out, const std::string& printer);

// lp's or lpstat's message, for the user: surrounding blanks and line ends removed.
std::string trimmed(std::string_view text);

// The start of a long message, to show in a message box that fits the screen: trimmed, at most
// `lines` lines and `bytes` bytes (never cutting a character), with "…" after it when cut.
std::string excerpt(std::string_view text, std::size_t lines, std::size_t bytes);

}  // namespace vemmo::cups
