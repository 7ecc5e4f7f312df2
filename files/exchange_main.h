// The data exchange commands of vemmo_doc.
#pragma once

namespace vemmo {

// Runs `vemmo_doc json|fromjson|csv|gedcom IN OUT`: 0 done, 1 failed (a message on standard
// output, the detail on standard error), 2 not one of these commands.
int exchange_main(int argc, char** argv);

}  // namespace vemmo
