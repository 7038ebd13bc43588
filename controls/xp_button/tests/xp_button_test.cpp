/*
 * Runs XpButton without a window system, against a host that records each service it is asked for
 * and also receives its events. Fixture joins button and host and turns short step words into the
 * notifications a window would send; the rows of BehaviourTest then compare the states drawn and
 * the log of events with expected text. The other tests read the host's fields directly to check
 * sizes, shapes, scales, pointer placement and stored properties. The host needs its pointer to
 * the button before the first draw, because it asks the button for its state whenever an image is
 * shown.
 */
#include "controls/xp_button/xp_button.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/xp_button/tests/layout_font.h"
#include "controls/xp_button/xp_button_painter.h"

namespace orindel::controls {
namespace {

using testing::LayoutFont;

// Indexes by the enumerator's number, so the strings must stand in the order Disabled 0 to Pressed
// 4. The behaviour rows compare against these spellings.
const char* Name(ButtonState s) {
  static const char* names[] = {"Disabled", "Normal", "Focused", "Hot", "Pressed"};
  return names[static_cast<int>(s)];
}

// A host that keeps what the button asked of it, and an event sink
// that writes the events into the same log as the host services the order depends on.
class TestHost : public XpButtonHost, public XpButtonEvents {
 public:
  int ClientWidth() const override { return width; }
  int ClientHeight() const override { return height; }
  surface::Resolution DrawingResolution() const override { return resolution; }
  int Width() const override { return width; }
  int Height() const override { return height; }
  // Stores the size before calling Resize, so the nested call already reads the new value, as with
  // a window that reports its new size at once. Raising a height of 5 to 7 therefore runs Resize a
  // second time inside the first, and that inner run must find 7 acceptable or the requests would
  // go on.
  void SetWidth(int pixels) override {
    width = pixels;
    size_requests.push_back(pixels);
    if (button)
      button->Resize();
  }
  void SetHeight(int pixels) override {
    height = pixels;
    size_requests.push_back(pixels);
    if (button)
      button->Resize();
  }
  // Records the state rather than the picture, so the button must have changed its current state
  // before it shows the image. There is no null check here: a draw before the pointer is set would
  // crash, which also means the constructor of XpButton must not draw.
  void ShowImage(const surface::Surface&) override { drawn.push_back(button->CurrentState()); }
  void SetWindowShape(const surface::Region& region) override {
    shape = region;
    ++shapes_set;
  }
  void SetWindowEnabled(bool enabled) override { window_enabled = enabled; }
  void SetAccessKey(const std::string& key) override { access_key = key; }
  // Kept apart from the log, so property changes never show up in the event text that the rows
  // compare.
  void PropertyChanged(std::string_view name) override { changed.emplace_back(name); }
  bool AmbientDisplayAsDefault() const override { return display_as_default; }
  bool RunMode() const override { return run_mode; }
  void RequestLeaveNotification() override { ++leave_requests; }
  void InstallHooks() override { log.push_back("hooks on"); }
  void RemoveHooks() override { log.push_back("hooks off"); }
  void MoveFocus(FocusDirection direction) override {
    log.push_back(direction == FocusDirection::kNext ? "focus next" : "focus previous");
  }
  void RunPendingEvents() override { log.push_back("pending"); }
  // With no renderer the images carry no caption; the tests here look at states, sizes and shapes
  // only.
  surface::TextRenderer* Text() override { return nullptr; }
  // An origin away from zero, with different x and y, so that a pointer position which forgot the
  // origin or swapped the axes would show.
  bool ClientOriginOnScreen(int& x, int& y) const override {
    x = 100;
    y = 200;
    return true;
  }
  bool SetCursorPos(int x, int y) override {
    cursor_x = x;
    cursor_y = y;
    return true;
  }

  void Click() override { log.push_back("Click"); }
  void DblClick() override { log.push_back("DblClick"); }
  void MouseMove(MouseButtons, Modifiers, int, int) override { log.push_back("MouseMove"); }
  void FormActivate(bool active) override {
    log.push_back(active ? "FormActivate 1" : "FormActivate 0");
  }

  // Joins the states with single spaces and gives an empty string when nothing was drawn, so a row
  // expecting "" demands that no redraw happened at all.
  std::string Drawn() const {
    std::string out;
    for (ButtonState s : drawn) {
      out += (out.empty() ? "" : " ") + std::string(Name(s));
    }
    return out;
  }
  // Joins with a comma and a space because entries such as "focus next" contain spaces themselves.
  std::string Log() const {
    std::string out;
    for (const std::string& entry : log) {
      out += (out.empty() ? "" : ", ") + entry;
    }
    return out;
  }

  // Null until the button exists. SetWidth and SetHeight allow for that, ShowImage does not.
  XpButton* button = nullptr;
  int width = 100;
  int height = 25;
  surface::Resolution resolution;
  bool display_as_default = false;
  bool run_mode = true;
  // Starts false, so a later true can only have come from a call of the button.
  bool window_enabled = false;
  std::string access_key;
  surface::Region shape;
  int shapes_set = 0;
  int leave_requests = 0;
  int cursor_x = 0;
  int cursor_y = 0;
  // Takes widths and heights alike, in the order asked for; a test that reads it makes only one of
  // the two too small.
  std::vector<int> size_requests;
  std::vector<std::string> changed;
  std::vector<ButtonState> drawn;
  std::vector<std::string> log;
};

// A new button on an active form, as the notifications of a test row find it.
struct Fixture {
  // The pointer is set before InitNew because InitNew draws. The single blank caption is the new
  // button's own, so the default becomes "&OK". The form counts as inactive until the step
  // "active" runs: moves in a row with an empty start draw nothing.
  Fixture() {
    host.button = &button;
    button.InitNew({""}, "ccXPButton1");
  }
  // Runs notifications written as a comma-separated list: "active", "inactive", "focus",
  // "blur", "in", "out", "at X Y", "down", "up", "right down", "right up", "dbl", "leave",
  // "enter", "space down", "space up", "access", "left", "up arrow", "right", "down arrow",
  // "enable", "disable", "default", "not default", "no focus rect".
  void Run(const std::string& steps) {
    // An empty list runs no step, since the first getline already fails; rows use this for a
    // button left as InitNew made it.
    std::stringstream list(steps);
    std::string step;
    while (std::getline(list, step, ',')) {
      // Strips leading spaces only. A trailing space stays part of the word, and an empty step
      // between two commas becomes "", so both end as an unknown step and fail the test.
      step.erase(0, step.find_first_not_of(' '));
      Step(step);
    }
  }
  // Words are compared whole, which keeps the arrow key "right" apart from the mouse steps "right
  // down" and "right up". "in" is the point (50, 12), inside the 100 x 25 client area but below a
  // button only 7 pixels high; "out" lies left of it at x = -3. An unknown word records a failure
  // and the remaining steps still run.
  void Step(const std::string& s) {
    if (s == "active")
      button.FormActivated(true);
    else if (s == "inactive")
      button.FormActivated(false);
    else if (s == "focus")
      button.FocusIn();
    else if (s == "blur")
      button.FocusOut();
    else if (s == "in")
      button.MouseMove({}, {}, 50, 12);
    else if (s == "out")
      button.MouseMove({}, {}, -3, 12);
    else if (s.rfind("at ", 0) == 0) {
      // Dropping the first three characters leaves two numbers: "at 101 25" becomes "101 25", read
      // as x = 101, y = 25.
      int x = 0, y = 0;
      std::stringstream(s.substr(3)) >> x >> y;
      button.MouseMove({}, {}, x, y);
    } else if (s == "down")
      button.MouseDown(MouseButton::kLeft);
    else if (s == "up")
      button.MouseUp(MouseButton::kLeft);
    else if (s == "right down")
      button.MouseDown(MouseButton::kRight);
    else if (s == "right up")
      button.MouseUp(MouseButton::kRight);
    else if (s == "dbl")
      button.DblClick();
    else if (s == "leave")
      button.MouseLeave();
    else if (s == "enter")
      button.KeyDown(Key::kEnter);
    else if (s == "space down")
      button.KeyDown(Key::kSpace);
    else if (s == "space up")
      button.KeyUp(Key::kSpace);
    else if (s == "access")
      button.AccessKeyPress();
    else if (s == "left")
      button.KeyDown(Key::kLeft);
    else if (s == "up arrow")
      button.KeyDown(Key::kUp);
    else if (s == "right")
      button.KeyDown(Key::kRight);
    else if (s == "down arrow")
      button.KeyDown(Key::kDown);
    else if (s == "enable")
      button.SetEnabled(true);
    else if (s == "disable")
      button.SetEnabled(false);
    else if (s == "default" || s == "not default") {
      // The host's value changes first because the notification carries only the property's name;
      // the button has to fetch the value from the host.
      host.display_as_default = s == "default";
      button.AmbientChanged("DisplayAsDefault");
    } else if (s == "no focus rect")
      button.SetFocusRect(false);
    else
      ADD_FAILURE() << "unknown step " << s;
  }
  // Clears only the drawn states and the log. Counters, size requests and property changes keep
  // what InitNew and earlier steps left in them.
  void Forget() {
    host.drawn.clear();
    host.log.clear();
  }

  // Must stay declared before the button: members are built in this order and destroyed in
  // reverse, so the host exists for as long as the button that refers to it.
  TestHost host;
  XpButton button{host, &host};
};

struct BehaviourCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // or underscores.
  const char* name;
  const char* before;  // brings the button to where the row starts; not recorded
  const char* steps;
  const char* drawn;   // states drawn by the steps, in order
  const char* events;  // events raised and host services used, in order
};

void PrintTo(const BehaviourCase& c, std::ostream* os) {
  *os << c.steps;
}

class BehaviourTest : public ::testing::TestWithParam<BehaviourCase> {};

TEST_P(BehaviourTest, DrawsTheseStatesAndRaisesTheseEvents) {
  const BehaviourCase& c = GetParam();
  // A new button for each row, so rows don't depend on their order. Forget also drops the "Normal"
  // that InitNew drew.
  Fixture f;
  f.Run(c.before);
  f.Forget();
  f.Run(c.steps);
  EXPECT_EQ(f.host.Drawn(), c.drawn);
  EXPECT_EQ(f.host.Log(), c.events);
}

// In the first row "down" draws Pressed, "out" Focused, "in" Pressed again, and "up" draws Hot and
// raises Click, with a MouseMove for each move. A state listed twice running, as in "Pressed
// Focused Focused", means a redraw happened although the look stayed the same. Drawing and events
// are separate: an access key clicks without drawing, while leaving draws without an event. While
// the space bar is held, moves neither draw nor raise MouseMove, yet the last position decides
// whether the release shows Hot or Focused.
INSTANTIATE_TEST_SUITE_P(
    Notifications, BehaviourTest,
    ::testing::Values(
        BehaviourCase{"PressDragOutAndBackReleaseInside", "active, in", "down, out, in, up",
                      "Pressed Focused Pressed Hot", "MouseMove, MouseMove, Click"},
        BehaviourCase{"PressDragOutReleaseOutside", "active, in", "down, out, up",
                      "Pressed Focused Focused", "MouseMove"},
        BehaviourCase{"ReleaseOnInactiveFormDrawsAndRaisesNothing", "active, in, down, inactive",
                      "up", "", ""},
        BehaviourCase{"PressBeganElsewhereNoClick", "active", "in, up", "Hot", "MouseMove"},
        BehaviourCase{"MouseMovesOnAnInactiveFormDrawNothing", "", "in, out, in", "", ""},
        BehaviourCase{"BothBoundsCountAsInside", "active", "at 100 25, at 101 25, at 0 0",
                      "Hot Normal Hot", "MouseMove, MouseMove, MouseMove"},
        BehaviourCase{"SpaceBarHeldIgnoresMovesAndClicksOnRelease", "active, focus",
                      "space down, in, out, space up", "Pressed Focused", "Click"},
        BehaviourCase{"SpaceReleasedOverTheButtonShowsHot", "active, focus, in",
                      "space down, space up", "Pressed Hot", "Click"},
        BehaviourCase{"AccessKeyCancelsASpacePress", "active, focus",
                      "space down, access, space up", "Pressed Focused Focused", ""},
        BehaviourCase{"AccessKeyRunsPendingEventsThenClicks", "active", "access", "",
                      "pending, Click"},
        BehaviourCase{"AccessKeyOnADisabledButtonDoesNothing", "active, disable", "access", "", ""},
        BehaviourCase{"EnterClicksWithoutAPressedLook", "active, focus", "enter", "", "Click"},
        BehaviourCase{"SpaceDoesNothingWhileTheLeftButtonIsDown", "active, in",
                      "down, space down, space up, up", "Pressed Hot", "Click"},
        BehaviourCase{"DeactivationClearsAPressAndReportsBothWays", "active, in",
                      "down, inactive, up, active", "Pressed Normal Hot",
                      "FormActivate 0, FormActivate 1"},
        BehaviourCase{"DeactivationClearsASpacePress", "active, focus",
                      "space down, inactive, space up", "Pressed Normal Focused", "FormActivate 0"},
        BehaviourCase{"ActivationShowsTheFocus", "focus, inactive", "active", "Focused",
                      "FormActivate 1"},
        BehaviourCase{"DisabledButtonStillReportsActivation", "disable", "active, inactive", "",
                      "FormActivate 1, FormActivate 0"},
        BehaviourCase{"DoubleClickRaisesClickThenDblClickNotASecondClick", "active, in",
                      "down, up, dbl, up", "Pressed Hot Pressed Hot", "Click, DblClick"},
        BehaviourCase{"RightButtonDoesNothing", "active, in", "right down, right up, dbl", "", ""},
        BehaviourCase{"DisableAndEnableUnderThePointer", "active, in", "disable, enable",
                      "Disabled Hot", ""},
        BehaviourCase{"EnableWhileDefaultShowsFocused", "active, default, disable", "enable",
                      "Focused", ""},
        BehaviourCase{"LeaveShowsNormal", "active, in", "leave", "Normal", ""},
        BehaviourCase{"LeaveOfADefaultButtonShowsFocused", "active, default, in", "leave",
                      "Focused", ""},
        BehaviourCase{"LeaveWithFocusShowsFocused", "active, focus, in", "leave", "Focused", ""},
        BehaviourCase{"LeaveDuringAPressShowsFocused", "active, in, down", "leave", "Focused", ""},
        BehaviourCase{"LeaveOfADefaultButtonAfterAPressEndedShowsNormal",
                      "active, default, in, down, up, dbl", "leave", "Normal", ""},
        BehaviourCase{"LeaveIgnoredWhileTheSpaceBarIsDown", "active, focus, in, space down",
                      "leave", "", ""},
        BehaviourCase{"LeaveIgnoredWhenDisabled", "active, in, disable", "leave", "", ""},
        BehaviourCase{"LeaveOnAnInactiveFormKeepsFocusedOff", "focus, in", "leave", "", ""},
        BehaviourCase{"FocusInDrawsFocusedOrHot", "active", "focus, blur, in, focus",
                      "Focused Normal Hot", "MouseMove"},
        BehaviourCase{"FocusInDuringAPressKeepsPressed", "active, in, down", "out, focus",
                      "Focused", "MouseMove"},
        BehaviourCase{"FocusOutOfTheDefaultButtonStaysFocused", "active, default, focus", "blur",
                      "Focused", ""},
        BehaviourCase{"FocusOutOnAnInactiveFormShowsNormal", "active, focus, in, inactive, focus",
                      "blur", "Normal", ""},
        BehaviourCase{"FocusOutUnderThePointerShowsHot", "active, focus, in", "blur", "", ""},
        BehaviourCase{"FocusOutClearsASpacePress", "active, focus", "space down, blur, space up",
                      "Pressed Normal Focused", ""},
        BehaviourCase{"DefaultComesAndGoes", "active", "default, not default", "Focused Normal",
                      ""},
        BehaviourCase{"DefaultIgnoredUnderThePointer", "active, in", "default", "", ""},
        BehaviourCase{"ArrowKeysMoveTheFocus", "active, focus", "left, up arrow, right, down arrow",
                      "", "focus previous, focus previous, focus next, focus next"},
        BehaviourCase{"NoFocusRectRedrawsAFocusedButton", "active, focus", "no focus rect",
                      "Focused", ""},
        BehaviourCase{"NoFocusRectOnlyStoresWithoutTheFocus", "active", "no focus rect", "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// Three of the four moves are inside and each asks again, even the second in a row; the move
// outside asks for nothing. The form was never activated here, so the request doesn't depend on
// activation, unlike the drawing.
TEST(XpButtonTest, EachMoveInsideAsksForALeaveNotification) {
  Fixture f;
  f.Run("in, in, out, in");
  EXPECT_EQ(f.host.leave_requests, 3);
}

// Four properties are reported but only one image is shown, so the others are stored without a
// draw of their own. The order of the names is the order in which they are set.
TEST(XpButtonTest, NewInstanceDrawsOnceWhenEnabledIsSet) {
  Fixture f;
  EXPECT_EQ(f.host.Drawn(), "Normal");
  EXPECT_EQ(f.host.changed,
            (std::vector<std::string>{"Caption", "ForeColor", "Enabled", "FocusRect"}));
  EXPECT_EQ(f.button.Caption(), "&OK");
  EXPECT_EQ(f.host.access_key, "o");
  EXPECT_TRUE(f.host.window_enabled);
  EXPECT_EQ(f.host.log, std::vector<std::string>{}) << "no hooks for a new instance";
}

TEST(XpButtonTest, EveryRedrawShapesTheWindowAndDrawsAtTheClientSize) {
  Fixture f;
  // Written straight to the fields, because SetWidth and SetHeight would each call Resize
  // themselves and raise the count of shapes. The expected 2 is one from InitNew and one from the
  // explicit Resize.
  f.host.width = 113;
  f.host.height = 65;
  f.button.Resize();
  EXPECT_EQ(f.host.shapes_set, 2);
  EXPECT_EQ(f.host.shape, ButtonShape(113, 65));
  EXPECT_EQ(f.button.Image().Width(), 113);
  EXPECT_EQ(f.button.Image().Height(), 65);
}

// At 15 twips a pixel, 5 pixels are 75 twips, and 100 twips are 6.67 pixels, taken as 7. A single
// request is expected: the nested Resize that it causes sees 7 and asks for nothing more.
TEST(XpButtonTest, ASizeBelowOneHundredTwipsIsRaisedAndSuspendsDrawing) {
  Fixture f;
  f.Run("active");
  f.Forget();
  f.host.height = 5;  // 75 twips
  f.button.Resize();
  EXPECT_EQ(f.host.size_requests, std::vector<int>{7});  // 100 twips
  EXPECT_EQ(f.host.height, 7);
  EXPECT_TRUE(f.button.PaintSuspended());
  // While suspended, a redraw neither draws nor changes the state.
  f.button.Redraw(ButtonState::kPressed);
  // Uses y = 3 because the usual "in" at y = 12 would miss a button 7 pixels high. The position is
  // noted although nothing is drawn, which is why the next draw shows Hot and not Normal.
  f.Run("at 50 3");
  EXPECT_EQ(f.host.Drawn(), "");
  EXPECT_EQ(f.button.CurrentState(), ButtonState::kNormal);
  // The button is enabled already, so setting the same value again must still take effect: it ends
  // the suspension and redraws.
  f.Run("enable");
  EXPECT_EQ(f.host.Drawn(), "Hot");
  EXPECT_EQ(f.button.Image().Height(), 7);
}

// A host at a scale: the image is in device pixels, the shape in the client area's pixels, and
// the smallest size is 100 twips of the screen's own. One row a kind of host.
TEST(XpButtonTest, AtAScaleTheImageIsInDevicePixelsAndTheShapeInTheClientsPixels) {
  struct Row {
    const char* host;
    // Where the second value is false, the image is the client size times the scale: at 1.5, 113 x
    // 65 gives 169.5 x 97.5, taken as 170 x 98. Where it is true, the client area is in device
    // pixels already and the image keeps its 113 x 65.
    surface::Resolution resolution;
    int image_w, image_h;
    // The widgets' shape ignores the scale. At 144 dpi a line is 2 device pixels wide, so the
    // corners cut from the window are 2 pixels as well.
    surface::Region shape;
    // With 1440 twips to the inch, a pixel is 15 twips at 96 dpi, giving 7 for 100 twips, and 10
    // twips at 144 dpi, giving exactly 10.
    int smallest;  // 100 twips in the client's pixels
  };
  const Row rows[] = {
      {"a widget at 2x",
       {surface::DeviceScale::FromRatio(2), false},
       226,
       130,
       ButtonShape(113, 65),
       7},
      {"a widget at 1.5x",
       {surface::DeviceScale::FromRatio(1.5), false},
       170,
       98,
       ButtonShape(113, 65),
       7},
      {"a window at 144 dpi",
       {surface::DeviceScale::FromDpi(144), true},
       113,
       65,
       surface::Region::CornersCut(113, 65, 2),
       10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.host);
    Fixture f;
    // InitNew has already drawn at the default resolution; Resize below has to ask the host again
    // for the new one.
    f.host.resolution = row.resolution;
    f.host.width = 113;
    f.host.height = 65;
    f.button.Resize();
    EXPECT_EQ(f.button.Image().Width(), row.image_w);
    EXPECT_EQ(f.button.Image().Height(), row.image_h);
    EXPECT_EQ(f.host.shape, row.shape);
    // Hit-testing stays in the client's pixels: both edges are inside
    f.Run("active, at 113 65");
    EXPECT_TRUE(f.button.MouseInside());
    f.Run("at 114 65");
    // The first pixel past the right edge, one more than the 113 that still counted as inside.
    EXPECT_FALSE(f.button.MouseInside());
    f.host.size_requests.clear();
    // One pixel too small, which is 90 twips in every row: 6 pixels of 15 or 9 pixels of 10. The
    // list was cleared so that it holds this request alone.
    f.host.height = row.smallest - 1;
    f.button.Resize();
    EXPECT_EQ(f.host.size_requests, std::vector<int>{row.smallest});
  }
}

// The middle is added to the host's origin: 56 + 100 = 156 and 14 + 200 = 214. Two odd sizes are
// needed, since one half must go down and the other up; always rounding up would give 157, and
// cutting off would give 213.
TEST(XpButtonTest, SnapMouseToMovesThePointerToTheMiddleRoundingHalvesToEven) {
  Fixture f;
  f.host.width = 113;  // 56.5 -> 56
  f.host.height = 27;  // 13.5 -> 14
  f.button.SnapMouseTo();
  EXPECT_EQ(f.host.cursor_x, 156);
  EXPECT_EQ(f.host.cursor_y, 214);
}

struct CaptionCase {
  std::vector<std::string> captions;  // of the buttons on the form, the new one last
  const char* expected;
};

// Puts a bar around each caption so that blank ones can be seen: "&OK" followed by a blank prints
// as |&OK||.
void PrintTo(const CaptionCase& c, std::ostream* os) {
  for (const std::string& caption : c.captions)
    *os << '|' << caption;
  *os << '|';
}

class DefaultCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

// The candidates are tried in the order "&OK", "&Cancel", "&Apply", and the control's name is used
// once all three are taken. It is the first free one that counts, not the one after the last used,
// so a form with only "&Cancel" gives "&OK".
TEST_P(DefaultCaptionTest, PicksTheFirstCaptionNotYetTaken) {
  EXPECT_EQ(DefaultCaption(GetParam().captions, "ccXPButton4"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DefaultCaptionTest,
    ::testing::Values(CaptionCase{{""}, "&OK"}, CaptionCase{{"&OK", ""}, "&Cancel"},
                      CaptionCase{{"&OK", "&Cancel", ""}, "&Apply"},
                      CaptionCase{{"&OK", "&Cancel", "&Apply", ""}, "ccXPButton4"},
                      CaptionCase{{"&Cancel", ""}, "&OK"},
                      // Case-sensitive and whole captions only
                      CaptionCase{{"&ok", ""}, "&OK"}, CaptionCase{{"&OK then", ""}, "&OK"}));

struct AccessKeyCase {
  const char* caption;
  // A string and not a char, because the key can be a character of several bytes, as in the row
  // with "実". Empty means no key.
  const char* key;
};

void PrintTo(const AccessKeyCase& c, std::ostream* os) {
  *os << '"' << c.caption << '"';
}

class GetAccessKeyTest : public ::testing::TestWithParam<AccessKeyCase> {};

TEST_P(GetAccessKeyTest, GivesTheLowerCaseCharacterAfterTheFirstSingleAmpersand) {
  EXPECT_EQ(GetAccessKey(GetParam().caption), GetParam().key);
}

// A doubled ampersand is a literal one and is skipped as a pair: in "&&&A" the first two go
// together and the third marks "a". An ampersand at the end marks nothing, and of two marked
// letters the first wins.
INSTANTIATE_TEST_SUITE_P(Captions, GetAccessKeyTest,
                         ::testing::Values(AccessKeyCase{"&OK", "o"}, AccessKeyCase{"A&&B", ""},
                                           AccessKeyCase{"&&&A", "a"}, AccessKeyCase{"&A", "a"},
                                           AccessKeyCase{"Quit&", ""},
                                           AccessKeyCase{"&First &Second", "f"},
                                           AccessKeyCase{"分割&実行", "実"},
                                           AccessKeyCase{"None", ""}));

TEST(XpButtonStoredPropertiesTest, SaveThenLoadGivesTheSameButton) {
  // Every property is moved off its default before saving, since a value left at its default, the
  // font aside, would not be written and the round trip would not test it.
  Fixture saved;
  saved.button.SetCaption("分割実行");
  saved.button.SetForeColour(0x000000FF);
  saved.button.SetFont(LayoutFont());
  saved.button.SetFocusRect(false);
  saved.button.SetEnabled(false);
  surface::MemoryPropertyStore store;
  saved.button.Save(store);
  EXPECT_EQ(store.Keys(),
            (std::vector<std::string>{"Caption", "Enabled", "ForeColor", "Font", "FocusRect"}));

  TestHost host;
  XpButton loaded(host, &host);
  // Has to come before Load, which draws and so makes the host ask this pointer for the state.
  host.button = &loaded;
  loaded.Load(store);
  EXPECT_EQ(loaded.Caption(), "分割実行");
  EXPECT_EQ(loaded.ForeColour(), 0x000000FFu);
  // Compared with what the saved button holds, so the check is about the round trip alone.
  EXPECT_EQ(loaded.Font(), saved.button.Font());
  EXPECT_FALSE(loaded.FocusRect());
  EXPECT_FALSE(loaded.Enabled());
  EXPECT_FALSE(host.window_enabled);
  // Enabled false found Disabled current; the load's own final draw shows it.
  EXPECT_EQ(host.Drawn(), "Disabled");
  EXPECT_FALSE(loaded.PaintSuspended());
  // Hooks come with Load in run mode, not with InitNew. Terminate gives them back, and the log
  // shows exactly one removal for the one installation.
  EXPECT_EQ(host.Log(), "hooks on");
  loaded.Terminate();
  EXPECT_EQ(host.Log(), "hooks on, hooks off");
}

// The caption "&OK" that InitNew chose counts as a default too, so it is left out. A missing key
// therefore stands for the default when the properties are loaded.
TEST(XpButtonStoredPropertiesTest, DefaultsAreNotStoredButTheFontAlwaysIs) {
  Fixture f;
  surface::MemoryPropertyStore store;
  f.button.Save(store);
  EXPECT_EQ(store.Keys(), std::vector<std::string>{"Font"});
}

TEST(XpButtonStoredPropertiesTest, LoadsTheLayoutsLowerCaseKeysWithoutHooksInADesigner) {
  surface::MemoryPropertyStore store;
  // Lower-case keys must be found for properties that Save writes as "Caption" and "Font". Enabled
  // and FocusRect are absent from this store and come out true.
  store.Set("caption", std::string("終了"));
  store.Set("font", LayoutFont());
  store.Set("_extentx", std::int32_t{2037});
  TestHost host;
  // Set before Load, which is where the button decides about the hooks; the log then stays empty.
  host.run_mode = false;
  XpButton button(host, &host);
  host.button = &button;
  button.Load(store);
  EXPECT_EQ(button.Caption(), "終了");
  EXPECT_EQ(button.Font().name, "ＭＳ Ｐゴシック");
  EXPECT_TRUE(button.Enabled());
  EXPECT_TRUE(button.FocusRect());
  // One draw comes from Enabled being set to true, the other is the load's own final one. The
  // disabled button in the round trip shows only the final draw.
  EXPECT_EQ(host.Drawn(), "Normal Normal");
  EXPECT_EQ(host.Log(), "");
}

}  // namespace
}  // namespace orindel::controls
