#pragma once

#include <string>

#include "toolkit/surface/font_description.h"
#include "toolkit/surface/property_store.h"
#include "ui/layout.h"

// What every builder of the window makes of a control's row in the layout table.
namespace orindel::ui {

// The control's name in the window: "lbl(2)" for a member of a control array, else its name.
std::string NameOf(const ControlLayout& c);

surface::FontDescription FontOf(const LayoutFont& font);

// The control's stored properties, its fonts as the surface describes them.
surface::MemoryPropertyStore StoreOf(const ControlLayout& c);

}  // namespace orindel::ui
