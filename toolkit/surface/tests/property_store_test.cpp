/*
 * Checks the in-memory property store through its own methods and the typed Read functions: key
 * matching, the dropping of values equal to their default, and conversion between kinds. Each test
 * fills a store of its own, so their order does not matter.
 */
#include "toolkit/surface/property_store.h"

#include <gtest/gtest.h>

namespace orindel::surface {
namespace {

TEST(MemoryPropertyStoreTest, KeysMatchWithoutRegardToCase) {
  MemoryPropertyStore store;
  store.Set("shadowdepth", std::int32_t{8});
  EXPECT_EQ(ReadInt(store, "ShadowDepth", 5), 8);
  EXPECT_EQ(ReadInt(store, "SHADOWDEPTH", 5), 8);
  store.WriteProperty("SHADOWDEPTH", std::int32_t{9}, std::int32_t{5});
  EXPECT_EQ(store.Keys(), std::vector<std::string>{"shadowdepth"});
  EXPECT_EQ(ReadInt(store, "shadowDepth", 5), 9);
}

TEST(MemoryPropertyStoreTest, AValueEqualToItsDefaultIsNotStoredAndReadsAsTheDefault) {
  MemoryPropertyStore store;
  store.WriteProperty("Caption", std::string("&OK"), std::string("&OK"));
  EXPECT_FALSE(store.Contains("caption"));
  // "Go" differs from the default and is stored, so the next write must remove an entry, not
  // merely skip adding one.
  store.WriteProperty("Caption", std::string("Go"), std::string("&OK"));
  store.WriteProperty("caption", std::string("&OK"), std::string("&OK"));
  EXPECT_FALSE(store.Contains("Caption"));
  EXPECT_EQ(ReadString(store, "Caption", "&OK"), "&OK");
}

TEST(MemoryPropertyStoreTest, NumbersAndBooleansReadAsEachOther) {
  MemoryPropertyStore store;
  store.Set("a", std::int32_t{0});
  store.Set("b", true);
  store.Set("c", std::string("text"));
  // The stored 0 must win over the default of true, which shows the value was converted, not
  // ignored.
  EXPECT_FALSE(ReadBool(store, "a", true));
  EXPECT_EQ(ReadInt(store, "b", 0), -1);
  EXPECT_EQ(ReadInt(store, "c", 7), 7);
  FontDescription font;
  font.name = "ＭＳ Ｐゴシック";
  store.Set("font", font);
  EXPECT_EQ(ReadFont(store, "Font", FontDescription{}), font);
  EXPECT_EQ(ReadString(store, "Font", "none"), "none");
}

}  // namespace
}  // namespace orindel::surface
