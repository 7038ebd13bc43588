#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/surface/font_description.h"

namespace orindel::surface {

// A stored property value: a boolean, a 32-bit number (16-bit properties too), a text or a font.
using PropertyValue = std::variant<bool, std::int32_t, std::string, FontDescription>;

// The named values a control instance keeps in its stored layout. Keys are matched without regard
// to case. Each value is read with a default, given when the key is absent, and written with a
// default: a value equal to its default is not stored.
class PropertyStore {
 public:
  virtual ~PropertyStore() = default;
  virtual PropertyValue ReadProperty(std::string_view key,
                                     const PropertyValue& default_value) const = 0;
  virtual void WriteProperty(std::string_view key, const PropertyValue& value,
                             const PropertyValue& default_value) = 0;
};

// Reads that convert between numbers and booleans as a property bag does (true is -1, any number
// but 0 is true); a value of another kind gives the default.
bool ReadBool(const PropertyStore& store, std::string_view key, bool default_value);
std::int32_t ReadInt(const PropertyStore& store, std::string_view key, std::int32_t default_value);
std::string ReadString(const PropertyStore& store, std::string_view key,
                       const std::string& default_value);
FontDescription ReadFont(const PropertyStore& store, std::string_view key,
                         const FontDescription& default_value);

// A property store held in memory, keys in the order first stored and spelled as first stored.
class MemoryPropertyStore final : public PropertyStore {
 public:
  PropertyValue ReadProperty(std::string_view key,
                             const PropertyValue& default_value) const override;
  // A value equal to its default takes an earlier value of the key away, so that what the store
  // holds is always what differs from the defaults.
  void WriteProperty(std::string_view key, const PropertyValue& value,
                     const PropertyValue& default_value) override;

  // Stores a value as a saved layout holds it, with no default to compare.
  void Set(std::string_view key, PropertyValue value);
  bool Contains(std::string_view key) const;
  std::vector<std::string> Keys() const;

 private:
  std::vector<std::pair<std::string, PropertyValue>>::const_iterator Find(
      std::string_view key) const;

  std::vector<std::pair<std::string, PropertyValue>> entries_;
};

// Keys compare without regard to the case of ASCII letters.
bool SameKey(std::string_view a, std::string_view b);

}  // namespace orindel::surface
