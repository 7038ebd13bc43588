#include "ui/layout_values.h"

#include <type_traits>
#include <variant>

namespace orindel::ui {

std::string NameOf(const ControlLayout& c) {
  // Zero counts as an array index; only a negative one leaves the bare name.
  return c.index >= 0 ? c.name + "(" + std::to_string(c.index) + ")" : c.name;
}

surface::FontDescription FontOf(const LayoutFont& font) {
  surface::FontDescription description;
  description.name = font.name;
  description.size = font.points;
  description.weight = font.weight;
  description.charset = font.charset;
  return description;
}

surface::MemoryPropertyStore StoreOf(const ControlLayout& c) {
  surface::MemoryPropertyStore store;
  for (const auto& entry : c.stored) {
    const std::string& key = entry.first;
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // Picked at compile time for each type the variant can hold: a font is converted through
          // FontOf, while a bool, number or string goes in as it is.
          if constexpr (std::is_same_v<T, LayoutFont>) {
            store.Set(key, FontOf(v));
          } else {
            store.Set(key, v);
          }
        },
        entry.second);
  }
  return store;
}

}  // namespace orindel::ui
