#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/layout.h"
#include "ui/layout_values.h"

// The one walk of the layout table that builds a window, over what each host makes of a row.
namespace orindel::ui {

// What a host makes of one row of the layout table: the control of that kind at its place in
// `parent`, as the host's own handle to it (a widget, a window handle). Each maker keeps what its
// host needs of the control besides.
template <typename Control>
class ControlFactory {
 public:
  virtual Control MakeFrame(const ControlLayout& row, Control parent) = 0;
  virtual Control MakeButton(const ControlLayout& row, Control parent) = 0;
  virtual Control MakeLabel(const ControlLayout& row, Control parent) = 0;
  virtual Control MakeScrollBar(const ControlLayout& row, Control parent) = 0;
  virtual Control MakeListView(const ControlLayout& row, Control parent) = 0;
  // The controls that take the keyboard focus, in the order Tab visits them, the first first.
  virtual void SetTabOrder(const std::vector<Control>& order) = 0;

 protected:
  ~ControlFactory() = default;
};

// The control that `factory` makes of `row`, by the maker of its kind.
template <typename Control>
Control MakeControl(ControlFactory<Control>& factory, const ControlLayout& row, Control parent) {
  switch (row.kind) {
    case ControlKind::kShadowFrame:
      return factory.MakeFrame(row, parent);
    case ControlKind::kButton:
      return factory.MakeButton(row, parent);
    case ControlKind::kLabel:
      return factory.MakeLabel(row, parent);
    case ControlKind::kScrollBar:
      return factory.MakeScrollBar(row, parent);
    case ControlKind::kListView:
      break;
  }
  return factory.MakeListView(row, parent);
}

// The buttons, the scroll bar and the list take the keyboard focus; the frame and the labels
// never do.
constexpr bool TakesFocus(ControlKind kind) {
  return kind == ControlKind::kButton || kind == ControlKind::kScrollBar ||
         kind == ControlKind::kListView;
}

// Makes every control of `layout` through `factory`, in the order the table stores them, each in
// the control its row names as parent (`window` for the window itself; any other parent stands
// before its children in the table), then sets the tab order of those that take the focus by
// their tab indices. The controls made, by their names in the window (NameOf).
template <typename Control>
std::map<std::string, Control> MakeControls(const WindowLayout& layout, Control window,
                                            ControlFactory<Control>& factory) {
  std::map<std::string, Control> made;
  std::vector<std::pair<int, Control>> focusable;
  for (const ControlLayout& row : layout.controls) {
    const Control parent = row.parent == layout.name ? window : made.at(row.parent);
    const Control control = MakeControl(factory, row, parent);
    made.emplace(NameOf(row), control);
    if (TakesFocus(row.kind)) {
      focusable.emplace_back(row.tab_index, control);
    }
  }
  std::stable_sort(focusable.begin(), focusable.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Control> order;
  order.reserve(focusable.size());
  for (const auto& entry : focusable) {
    order.push_back(entry.second);
  }
  factory.SetTabOrder(order);
  return made;
}

}  // namespace orindel::ui
