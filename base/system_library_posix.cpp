/*
 * An empty definition, so that main makes one call everywhere.
 */
#include "base/system_library.h"

namespace orindel {

void KeepLibrariesToTheSystem() {}

}  // namespace orindel
