#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// The main window's layout as data: one table of its controls, read by the one builder that
// makes the window. Places and sizes are in twips, 15 to the pixel at 96 dpi.
namespace orindel::ui {

enum class ControlKind { kShadowFrame, kButton, kLabel, kScrollBar, kListView };
enum class TextAlignment { kLeft, kRight, kCentre };

struct LayoutFont {
  std::string name;
  double points = 9.75;
  int weight = 400;
  int charset = 128;  // Shift-JIS
  bool operator==(const LayoutFont&) const = default;
};

// A value in a control instance's stored properties.
using StoredValue = std::variant<bool, std::int32_t, std::string, LayoutFont>;

// Colours are 0x00BBGGRR; a value with the high bit set names a system colour.
inline constexpr std::uint32_t kColourWindowText = 0x80000008;
inline constexpr std::uint32_t kColourWindow = 0x80000005;

struct ControlLayout {
  ControlKind kind = ControlKind::kLabel;
  std::string name;
  int index = -1;      // the member of a control array, or -1
  std::string parent;  // "Morvane_M" for the frame, "GFXFrameX" for the rest
  int left = 0, top = 0, width = 0, height = 0;
  int tab_index = 0;
  std::string text;
  std::optional<LayoutFont> font;
  std::optional<std::uint32_t> fore_colour;
  std::optional<std::uint32_t> back_colour;
  TextAlignment alignment = TextAlignment::kLeft;
  bool transparent = false;   // labels: the background does not show
  bool auto_size = false;     // labels: take the size of the text, keeping left and top
  bool border = false;        // labels: a single-line border
  bool elide_middle = false;  // labels: a text too wide loses its middle, and shows whole as a tip
  int min = 0, max = 0, value = 0;                          // scroll bar
  std::vector<std::pair<std::string, StoredValue>> stored;  // keys in lower case
};

struct WindowLayout {
  std::string name;
  std::string caption;
  std::uint32_t back_colour = 0;
  int client_width = 0, client_height = 0;  // twips
  LayoutFont font;                          // the window's own: what its message boxes speak in
  std::vector<ControlLayout> controls;      // in the order the layout stores them
};

const WindowLayout& MainWindowLayout();

// The size that the toolkit keeps in a control's "_extentx" and "_extenty": HIMETRIC units
// (0.01 mm), rounded to whole ones.
std::int32_t HimetricFromTwips(int twips);

}  // namespace orindel::ui
