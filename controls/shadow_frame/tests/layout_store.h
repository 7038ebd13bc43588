#pragma once

#include <cstdint>

#include "toolkit/surface/property_store.h"

namespace orindel::controls::testing {

// The main window's frame as its layout stores it: an 8-pixel shadow, and the body in the
// frame's own back colour.
inline surface::MemoryPropertyStore LayoutStore() {
  surface::MemoryPropertyStore store;
  store.Set("shadowdepth", std::int32_t{8});
  store.Set("backcolouris", std::int32_t{1});
  return store;
}

}  // namespace orindel::controls::testing
