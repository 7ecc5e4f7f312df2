// vemmo_doc heirs: the legal heirs and shares of a document's 被相続人.
#pragma once

namespace vemmo {

// Runs `vemmo_doc heirs FILE [--decedent ABSID] [--json]`: 0 when everything is determined
// (also when nobody inherits), 1 when something is not, 2 when it cannot run (a Japanese message
// on standard error); -1 for arguments that are not this command's.
int heirs_main(int argc, char** argv);

}  // namespace vemmo
