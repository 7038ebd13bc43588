/*
 * Checks how a ShadowFrame loads, clamps, saves and paints its properties, with TestHost playing
 * the container. The frame takes its size, resolution and ambient colour from the host and reports
 * back through PropertyChanged and ShowImage, which the host records. A test sets the host's
 * fields, gives the frame its properties with Load or InitNew, acts on it, and then reads the
 * properties, the picture or the host's records. Load paints but InitNew does not, so a test that
 * starts from InitNew needs a setter, Refresh or Resize before it looks at pixels.
 */
#include "controls/shadow_frame/shadow_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "controls/shadow_frame/tests/layout_store.h"

namespace orindel::controls {
namespace {

constexpr Colour kWindowGrey = 0x00E0E0E0;

// A container of pixels at 15 twips each, with a background colour of its own.
class TestHost : public ShadowFrameHost {
 public:
  int ClientWidth() const override { return width; }
  int ClientHeight() const override { return height; }
  surface::Resolution DrawingResolution() const override { return resolution; }
  Colour AmbientBackColour() const override { return container; }
  // The name arrives as a view, so it is copied into a string that outlives the call.
  void PropertyChanged(std::string_view name) override { changed.emplace_back(name); }
  // Only the count is kept; the tests read pixels from the frame's own Image().
  void ShowImage(const surface::Surface&) override { ++repaints; }

  int width = 525;
  int height = 289;
  surface::Resolution resolution;
  Colour container = kWindowGrey;
  std::vector<std::string> changed;
  int repaints = 0;
};

// The picture is in device pixels: the client size times the scale where the client counts
// 96-dpi pixels, the client size where it counts device pixels already; either way the frame's
// outline is a line of the scale.
TEST(ShadowFrameTest, AtAScaleThePictureIsInDevicePixels) {
  struct Row {
    const char* host;
    surface::Resolution resolution;
    int client_w, client_h, picture_w, picture_h;
  };
  // 525 x 1.5 = 787.5 and 289 x 1.5 = 433.5 come out as 788 and 434. The second host already
  // counts device pixels, so its size must not be scaled again.
  const Row rows[] = {
      {"a widget at 1.5x", {surface::DeviceScale::FromRatio(1.5), false}, 525, 289, 788, 434},
      {"a window at 192 dpi", {surface::DeviceScale::FromDpi(192), true}, 1050, 578, 1050, 578},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.host);
    TestHost host;
    host.resolution = row.resolution;
    host.width = row.client_w;
    host.height = row.client_h;
    ShadowFrame frame(host);
    frame.Load(testing::LayoutStore());
    const surface::Surface& picture = frame.Image();
    ASSERT_EQ(picture.Width(), row.picture_w);
    ASSERT_EQ(picture.Height(), row.picture_h);
    // The outline is two pixels thick at both scales: columns 0 and 1 are black and column 2 is
    // the first of the body.
    EXPECT_EQ(picture.GetPixel(1, 100), 0u);
    EXPECT_EQ(picture.GetPixel(2, 100), kWindowGrey);
  }
}

TEST(ShadowFrameTest, MainWindowLayoutLoadsItsLowerCaseKeysAndPaintsOnce) {
  surface::MemoryPropertyStore store;
  store.Set("shadowdepth", std::int32_t{8});
  store.Set("backcolouris", std::int32_t{1});
  store.Set("_extentx", std::int32_t{13891});
  TestHost host;
  ShadowFrame frame(host);
  frame.Load(store);
  EXPECT_EQ(frame.ShadowDepth(), 8);
  EXPECT_EQ(frame.BackColourIs(), 1);
  EXPECT_EQ(frame.FrameStyle(), 1);
  EXPECT_TRUE(frame.ShowShadow());
  EXPECT_EQ(frame.ShadowOpacity(), 50);
  EXPECT_EQ(frame.CornerDepth(), 10);
  EXPECT_EQ(frame.BorderColour(), 0u);
  // Neither colour is in the store, so both fall back to the container's background.
  EXPECT_EQ(frame.BackColour(), kWindowGrey);
  EXPECT_EQ(frame.FillColour(), kWindowGrey);
  EXPECT_EQ(host.repaints, 1);
  EXPECT_TRUE(host.changed.empty()) << "loading notifies no property";
  // A depth of 8 leaves the body columns 0 to 516, so column 520 is the fourth ring: 100 + 4 x 15
  // = 160, or 0xA0.
  EXPECT_EQ(frame.Image().GetPixel(520, 150), 0x00A0A0A0u);  // ring 4, grey 160
}

TEST(ShadowFrameTest, SaveThenLoadGivesTheSameFrameAndStoresOnlyWhatDiffers) {
  TestHost host;
  ShadowFrame saved(host);
  saved.InitNew();
  surface::MemoryPropertyStore empty;
  saved.Save(empty);
  EXPECT_TRUE(empty.Keys().empty());

  // Each value differs from its default, so each key must be written, and the numbers lie inside
  // the setters' ranges, so no clamp alters them.
  saved.SetFrameStyle(0);
  saved.SetShadowOpacity(70);
  saved.SetShowShadow(false);
  saved.SetShadowDepth(12);
  saved.SetFillColour(0x00112233);
  saved.SetBackColour(0x80000005);
  saved.SetBackColourIs(1);
  saved.SetBorderColour(0x00FF0000);
  saved.SetCornerDepth(20);
  surface::MemoryPropertyStore store;
  saved.Save(store);
  // The vectors compare element by element, so the order of the keys is checked too.
  EXPECT_EQ(store.Keys(),
            (std::vector<std::string>{"FrameStyle", "ShadowOpacity", "ShowShadow", "ShadowDepth",
                                      "FillColour", "BackColour", "BackColourIs", "BorderColour",
                                      "CornerDepth"}));
  ShadowFrame loaded(host);
  loaded.Load(store);
  const FrameProperties& a = saved.Properties();
  const FrameProperties& b = loaded.Properties();
  EXPECT_EQ(std::tie(a.frame_style, a.shadow_opacity, a.show_shadow, a.shadow_depth, a.fill_colour,
                     a.back_colour, a.back_colour_is, a.border_colour, a.corner_depth),
            std::tie(b.frame_style, b.shadow_opacity, b.show_shadow, b.shadow_depth, b.fill_colour,
                     b.back_colour, b.back_colour_is, b.border_colour, b.corner_depth));
}

// Load is looser than the setters: it raises a depth below 2 but keeps 80, and keeps a corner
// depth of 80, where the setters stop both at 50. Opacity is held to 0 to 100 either way.
TEST(ShadowFrameTest, StoredValuesAreTakenAsTheyAreButDepthAndOpacityStayPaintable) {
  surface::MemoryPropertyStore store;
  store.Set("ShadowDepth", std::int32_t{0});
  store.Set("ShadowOpacity", std::int32_t{150});
  store.Set("CornerDepth", std::int32_t{80});
  TestHost host;
  ShadowFrame frame(host);
  frame.Load(store);
  EXPECT_EQ(frame.ShadowDepth(), 2);
  EXPECT_EQ(frame.ShadowOpacity(), 100);
  EXPECT_EQ(frame.CornerDepth(), 80);
  store.Set("ShadowDepth", std::int32_t{80});
  store.Set("ShadowOpacity", std::int32_t{-5});
  frame.Load(store);
  EXPECT_EQ(frame.ShadowDepth(), 80);
  EXPECT_EQ(frame.ShadowOpacity(), 0);
}

// One setter call: the property's name, the value passed in and the value the getter must then
// return.
struct ClampCase {
  const char* property;
  int value;
  int read_back;
};

// gtest finds this by argument-dependent lookup, so a failure prints "ShadowDepth 51" instead of
// the struct's bytes.
void PrintTo(const ClampCase& c, std::ostream* os) {
  *os << c.property << " " << c.value;
}

// The leading colons are needed: inside this namespace a plain testing would find
// orindel::controls::testing from layout_store.h.
class SetterTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(SetterTest, KeepsTheValueInRangeNotifiesAndRepaints) {
  const ClampCase& c = GetParam();
  TestHost host;
  ShadowFrame frame(host);
  // The name both picks the setter and is the exact text expected in the notice. A name other than
  // the first two is taken for CornerDepth, so a further property needs its own branch.
  frame.InitNew();
  const std::string name = c.property;
  int read = 0;
  if (name == "ShadowOpacity") {
    frame.SetShadowOpacity(c.value);
    read = frame.ShadowOpacity();
  } else if (name == "ShadowDepth") {
    frame.SetShadowDepth(c.value);
    read = frame.ShadowDepth();
  } else {
    frame.SetCornerDepth(c.value);
    read = frame.CornerDepth();
  }
  EXPECT_EQ(read, c.read_back);
  EXPECT_EQ(host.changed, std::vector<std::string>{name});
  // InitNew neither paints nor notifies, so the single notice and the single repaint both come
  // from the setter.
  EXPECT_EQ(host.repaints, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Clamps, SetterTest,
    ::testing::Values(ClampCase{"ShadowOpacity", 150, 100}, ClampCase{"ShadowOpacity", -5, 0},
                      ClampCase{"ShadowOpacity", 30, 30}, ClampCase{"ShadowDepth", 0, 2},
                      ClampCase{"ShadowDepth", 1, 2}, ClampCase{"ShadowDepth", 50, 50},
                      ClampCase{"ShadowDepth", 51, 50}, ClampCase{"CornerDepth", 80, 50},
                      ClampCase{"CornerDepth", -1, 0}),
    [](const auto& row) {
      // gtest allows only letters, digits and underscores in these names, so -5 becomes
      // ShadowOpacityMinus5.
      const int v = row.param.value;
      return std::string(row.param.property) + (v < 0 ? "Minus" : "") + std::to_string(std::abs(v));
    });

TEST(ShadowFrameTest, OpacityAbove100PaintsABlackToBackgroundShadow) {
  TestHost host;
  host.width = 100;
  host.height = 60;
  ShadowFrame frame(host);
  frame.InitNew();
  // The value is stored as 100, which makes the shadow start from black. The default depth of 5
  // then gives steps of 224 / 5 = 44 in whole numbers, and the body ends at column 94.
  frame.SetShadowOpacity(150);
  // Ring i is 0 + 44i: ring 1 next to the body, ring 5 at the edge
  EXPECT_EQ(frame.Image().GetPixel(95, 30), 0x002C2C2Cu);
  EXPECT_EQ(frame.Image().GetPixel(99, 30), 0x00DCDCDCu);
}

TEST(ShadowFrameTest, CornerDepthHasNoEffectOnTheSquareStyle) {
  TestHost host;
  ShadowFrame frame(host);
  frame.InitNew();
  frame.Refresh();
  // This has to be a copy: the setter below repaints, and a reference could end up comparing the
  // picture with itself.
  const surface::Surface before = frame.Image();
  frame.SetCornerDepth(80);
  EXPECT_TRUE(std::equal(before.Bits(), before.Bits() + 525 * 289, frame.Image().Bits()));
}

TEST(ShadowFrameTest, BackgroundFollowsTheContainerAndRepaintsOnAnAmbientChange) {
  TestHost host;
  host.container = 0x00C0C0C0;
  host.width = 60;
  host.height = 40;
  ShadowFrame frame(host);
  frame.InitNew();
  EXPECT_EQ(host.repaints, 0) << "a new frame does not paint";
  frame.Resize();
  // The top right corner lies above the start of the shadow's rings, so it shows the plain
  // background.
  EXPECT_EQ(frame.Image().GetPixel(59, 0), 0x00C0C0C0u);
  host.container = 0x00A0B0C0;
  // Changing the host's field does nothing by itself; this call makes the frame read the colour
  // again and paint.
  frame.AmbientChanged("BackColor");
  EXPECT_EQ(frame.Image().GetPixel(59, 0), 0x00A0B0C0u);
  EXPECT_EQ(host.repaints, 2);
}

}  // namespace
}  // namespace orindel::controls
