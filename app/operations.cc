// The operations the menus, modes and bindings call.
#include "app/operations.h"

#include "app/editor.h"

namespace vemmo {

void install_operations(Editor& ed) {
  (void)ed;
}

}  // namespace vemmo
