/*
 * Reads typed settings through a property store and keeps one in memory as a list of key and value
 * pairs. The typed readers pass their default to the store, then check which type came back, so a
 * value of an unusable type also ends as the default. In the memory store, reads, writes and
 * lookups all go through one linear search that ignores ASCII case.
 */
#include "toolkit/surface/property_store.h"

#include <algorithm>

#include "base/ascii.h"

namespace orindel::surface {

bool SameKey(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal would otherwise read past the end of a shorter
  // b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

bool ReadBool(const PropertyStore& store, std::string_view key, bool default_value) {
  const PropertyValue value = store.ReadProperty(key, default_value);
  if (const bool* b = std::get_if<bool>(&value)) {
    return *b;
  }
  if (const std::int32_t* n = std::get_if<std::int32_t>(&value)) {
    // Any nonzero number counts as true, so the -1 that ReadInt gives for true reads back as true.
    return *n != 0;
  }
  return default_value;
}

std::int32_t ReadInt(const PropertyStore& store, std::string_view key, std::int32_t default_value) {
  const PropertyValue value = store.ReadProperty(key, default_value);
  if (const std::int32_t* n = std::get_if<std::int32_t>(&value)) {
    return *n;
  }
  if (const bool* b = std::get_if<bool>(&value)) {
    return *b ? -1 : 0;
  }
  return default_value;
}

std::string ReadString(const PropertyStore& store, std::string_view key,
                       const std::string& default_value) {
  const PropertyValue value = store.ReadProperty(key, default_value);
  if (const std::string* s = std::get_if<std::string>(&value)) {
    return *s;
  }
  return default_value;
}

FontDescription ReadFont(const PropertyStore& store, std::string_view key,
                         const FontDescription& default_value) {
  const PropertyValue value = store.ReadProperty(key, default_value);
  if (const FontDescription* f = std::get_if<FontDescription>(&value)) {
    return *f;
  }
  return default_value;
}

std::vector<std::pair<std::string, PropertyValue>>::const_iterator MemoryPropertyStore::Find(
    std::string_view key) const {
  return std::find_if(entries_.begin(), entries_.end(),
                      [key](const auto& entry) { return SameKey(entry.first, key); });
}

PropertyValue MemoryPropertyStore::ReadProperty(std::string_view key,
                                                const PropertyValue& default_value) const {
  const auto it = Find(key);
  return it == entries_.end() ? default_value : it->second;
}

void MemoryPropertyStore::WriteProperty(std::string_view key, const PropertyValue& value,
                                        const PropertyValue& default_value) {
  // Equality covers the held type too: an integer 0 does not match a default of false and is
  // stored.
  if (value == default_value) {
    const auto it = Find(key);
    if (it != entries_.end()) {
      entries_.erase(it);
    }
    return;
  }
  Set(key, value);
}

void MemoryPropertyStore::Set(std::string_view key, PropertyValue value) {
  const auto it = Find(key);
  if (it != entries_.end()) {
    // Find gives a const iterator, so the entry is reached by index to change it. Its key keeps
    // the spelling and place it was first stored with.
    entries_[static_cast<std::size_t>(it - entries_.begin())].second = std::move(value);
    return;
  }
  entries_.emplace_back(std::string(key), std::move(value));
}

bool MemoryPropertyStore::Contains(std::string_view key) const {
  return Find(key) != entries_.end();
}

std::vector<std::string> MemoryPropertyStore::Keys() const {
  std::vector<std::string> keys;
  for (const auto& entry : entries_) {
    keys.push_back(entry.first);
  }
  return keys;
}

}  // namespace orindel::surface
