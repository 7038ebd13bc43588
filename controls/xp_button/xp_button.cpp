#include "controls/xp_button/xp_button.h"

#include <cmath>
#include <utility>

#include "base/ascii.h"
#include "controls/xp_button/xp_button_painter.h"
#include "toolkit/surface/twips.h"

namespace orindel::controls {

namespace {

// The smallest width and height the button accepts.
constexpr int kMinimumTwips = 100;

}  // namespace

ButtonState StateFor(const ButtonFlags& f) {
  if (!f.enabled) {
    return ButtonState::kDisabled;
  }
  if (f.pressed) {
    return ButtonState::kPressed;
  }
  if (!f.form_active) {
    return ButtonState::kNormal;
  }
  if (f.inside) {
    return ButtonState::kHot;
  }
  return f.focused || f.is_default ? ButtonState::kFocused : ButtonState::kNormal;
}

std::string GetAccessKey(std::string_view caption) {
  const surface::PrefixText marked = surface::ProcessPrefix(caption);
  if (marked.access_offset == std::string::npos) {
    return {};
  }
  const std::string key = marked.text.substr(marked.access_offset, marked.access_length);
  return key.size() == 1 ? AsciiLower(key) : key;
}

std::string DefaultCaption(const std::vector<std::string>& button_captions,
                           std::string_view own_name) {
  std::string all = "|";
  for (const std::string& caption : button_captions) {
    all += caption;
    all += '|';
  }
  for (const char* candidate : {"&OK", "&Cancel", "&Apply"}) {
    if (all.find("|" + std::string(candidate) + "|") == std::string::npos) {
      return candidate;
    }
  }
  return std::string(own_name);
}

surface::FontDescription DesignFont() {
  surface::FontDescription font;
  font.name = "Verdana";
  font.size = 8.25;
  return font;
}

XpButton::XpButton(XpButtonHost& host, XpButtonEvents* events)
    : host_(host), events_(events), font_(DesignFont()) {}

void XpButton::InitNew(const std::vector<std::string>& button_captions, std::string_view own_name) {
  SetCaption(DefaultCaption(button_captions, own_name));
  SetForeColour(0);
  SetEnabled(true);
  SetFocusRect(true);
}

void XpButton::Load(const surface::PropertyStore& store) {
  SetCaption(surface::ReadString(store, "Caption", "&OK"));
  SetForeColour(static_cast<surface::Colour>(surface::ReadInt(store, "ForeColor", 0)));
  SetFont(surface::ReadFont(store, "Font", font_));
  SetFocusRect(surface::ReadBool(store, "FocusRect", true));
  SetEnabled(surface::ReadBool(store, "Enabled", true));
  if (host_.RunMode()) {
    host_.InstallHooks();
  }
  // Setting Enabled to false finds Disabled already current and draws nothing; this draw is what
  // shows a button stored as disabled.
  paint_suspended_ = false;
  Redraw(current_state_);
}

void XpButton::Save(surface::PropertyStore& store) const {
  store.WriteProperty("Caption", caption_, std::string("&OK"));
  store.WriteProperty("Enabled", enabled_, true);
  store.WriteProperty("ForeColor", static_cast<std::int32_t>(fore_colour_), std::int32_t{0});
  // A font never equals the text default, so every button stores its font.
  store.WriteProperty("Font", font_, std::string("Verdana"));
  store.WriteProperty("FocusRect", focus_rect_, true);
}

void XpButton::Terminate() {
  if (host_.RunMode()) {
    host_.RemoveHooks();
  }
}

void XpButton::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  host_.SetAccessKey(GetAccessKey(caption_));
  Redraw(current_state_);
  host_.PropertyChanged("Caption");
}

void XpButton::SetEnabled(bool enabled) {
  enabled_ = enabled;
  host_.SetWindowEnabled(enabled);
  paint_suspended_ = false;
  if (mouse_inside_ && enabled) {
    Redraw(ButtonState::kHot);
  } else if (show_default_ && enabled) {
    Redraw(ButtonState::kFocused);
  } else {
    DrawIfNotCurrent(enabled ? ButtonState::kNormal : ButtonState::kDisabled);
  }
  host_.PropertyChanged("Enabled");
}

void XpButton::SetFont(surface::FontDescription font) {
  font_ = std::move(font);
  FontChanged();
}

void XpButton::FontChanged() {
  Redraw(current_state_);
  host_.PropertyChanged("Font");
}

void XpButton::SetForeColour(surface::Colour colour) {
  fore_colour_ = colour;
  Redraw(current_state_);
  host_.PropertyChanged("ForeColor");
}

void XpButton::SetFocusRect(bool focus_rect) {
  focus_rect_ = focus_rect;
  if (has_focus_) {
    Redraw(current_state_);
  }
  host_.PropertyChanged("FocusRect");
}

void XpButton::SnapMouseTo() {
  int x = 0;
  int y = 0;
  if (!host_.ClientOriginOnScreen(x, y)) {
    return;
  }
  x += static_cast<int>(std::nearbyint(host_.ClientWidth() / 2.0));
  y += static_cast<int>(std::nearbyint(host_.ClientHeight() / 2.0));
  host_.SetCursorPos(x, y);
}

void XpButton::Redraw(ButtonState state) {
  if (paint_suspended_) {
    return;
  }
  current_state_ = state;
  const surface::Resolution resolution = host_.DrawingResolution();
  const int w = host_.ClientWidth();
  const int h = host_.ClientHeight();
  const int device_w = resolution.DevicePixels(w);
  const int device_h = resolution.DevicePixels(h);
  if (image_.Width() != device_w || image_.Height() != device_h) {
    image_.Resize(device_w, device_h);
  }
  host_.SetWindowShape(ButtonShape(w, h, resolution.ClientLine()));
  // The same drawing as a picture of the state without a button (the gallery's). Drawing the
  // caption may run the event loop in some toolkits; a nested redraw then waits.
  paint_suspended_ = true;
  PaintButton(image_, state, {caption_, font_, fore_colour_, enabled_, focus_rect_, has_focus_},
              host_.Text(), resolution.scale);
  paint_suspended_ = false;
  host_.ShowImage(image_);
}

void XpButton::DrawIfNotCurrent(ButtonState state) {
  if (current_state_ != state) {
    Redraw(state);
  }
}

ButtonFlags XpButton::Flags() const {
  return {enabled_,      is_pressed_ && (space_down_ || (left_down_ && mouse_inside_)),
          mouse_inside_, has_focus_,
          form_active_,  show_default_};
}

void XpButton::Update() {
  DrawIfNotCurrent(StateFor(Flags()));
}

void XpButton::ShowEndOfSpacePress() {
  if (mouse_inside_) {
    DrawIfNotCurrent(ButtonState::kHot);
  } else {
    Redraw(ButtonState::kFocused);
  }
}

void XpButton::RaiseClick() {
  if (events_ != nullptr) {
    events_->Click();
  }
}

void XpButton::MouseDown(MouseButton button) {
  last_button_ = button;
  if (button != MouseButton::kLeft) {
    return;
  }
  has_focus_ = true;
  is_pressed_ = true;
  left_down_ = true;
  // Exception: a press shows Pressed at once, on an inactive form too, and before any move has
  // told the button where the pointer is.
  DrawIfNotCurrent(ButtonState::kPressed);
}

void XpButton::MouseMove(MouseButtons buttons, Modifiers modifiers, int x, int y) {
  // Both edges count as inside.
  mouse_inside_ = x >= 0 && x <= host_.ClientWidth() && y >= 0 && y <= host_.ClientHeight();
  if (mouse_inside_) {
    host_.RequestLeaveNotification();
  }
  if (!form_active_ || space_down_) {
    return;  // nothing changes on an inactive form, nor while the space bar holds the press
  }
  if (mouse_inside_ || has_focus_ || !show_default_) {
    Update();
  } else {
    // Exception: moving off a default button without the focus shows Normal.
    DrawIfNotCurrent(ButtonState::kNormal);
  }
  if (events_ != nullptr) {
    events_->MouseMove(buttons, modifiers, x, y);
  }
}

void XpButton::MouseUp(MouseButton button) {
  if (button != MouseButton::kLeft) {
    return;
  }
  const bool click = form_active_ && mouse_inside_ && has_focus_ && is_pressed_;
  const bool was_active = form_active_;
  is_pressed_ = false;
  left_down_ = false;
  if (was_active) {
    if (mouse_inside_) {
      Update();
    } else if (has_focus_) {
      // Exception: a release off the button repaints Focused even when it shows already.
      Redraw(ButtonState::kFocused);
    }
  }
  if (click) {
    RaiseClick();
  }
}

void XpButton::DblClick() {
  if (last_button_ != MouseButton::kLeft) {
    return;
  }
  // Exception: the second press of a double-click shows Pressed, though it presses nothing.
  Redraw(ButtonState::kPressed);
  if (events_ != nullptr) {
    events_->DblClick();
  }
}

void XpButton::KeyDown(Key key) {
  switch (key) {
    case Key::kEnter:
      RaiseClick();
      break;
    case Key::kSpace:
      if (left_down_) {
        break;
      }
      space_down_ = true;
      is_pressed_ = true;
      Update();
      break;
    case Key::kLeft:
    case Key::kUp:
      host_.MoveFocus(FocusDirection::kPrevious);
      break;
    case Key::kRight:
    case Key::kDown:
      host_.MoveFocus(FocusDirection::kNext);
      break;
    case Key::kOther:
      break;
  }
}

void XpButton::KeyUp(Key key) {
  if (key != Key::kSpace || left_down_) {
    return;
  }
  // Exception: releasing the space bar shows Hot or Focused whatever the form and the focus.
  ShowEndOfSpacePress();
  if (is_pressed_) {
    RaiseClick();
  }
  space_down_ = false;
  is_pressed_ = false;
}

void XpButton::AccessKeyPress() {
  if (!enabled_) {
    return;
  }
  if (space_down_) {
    // An access key cancels a space press, and shows what its release would have.
    space_down_ = false;
    is_pressed_ = false;
    ShowEndOfSpacePress();
    return;
  }
  host_.RunPendingEvents();
  RaiseClick();
}

void XpButton::FocusIn() {
  has_focus_ = true;
  // Exception: the focus shows Hot under the pointer and Focused elsewhere on an inactive form
  // too, Focused even when it shows already, and leaves a press as it is.
  if (mouse_inside_) {
    if (current_state_ != ButtonState::kHot && current_state_ != ButtonState::kPressed) {
      Redraw(ButtonState::kHot);
    }
  } else if (!is_pressed_) {
    Redraw(ButtonState::kFocused);
  }
}

void XpButton::FocusOut() {
  has_focus_ = false;
  is_pressed_ = false;
  space_down_ = false;
  if (!enabled_) {
    return;
  }
  if (form_active_ && !mouse_inside_ && show_default_) {
    // Exception: a default button that loses the focus repaints Focused even when it shows so.
    Redraw(ButtonState::kFocused);
    return;
  }
  Update();
}

void XpButton::AmbientChanged(std::string_view property_name) {
  show_default_ = host_.AmbientDisplayAsDefault();
  if (!enabled_ || mouse_inside_ || property_name != "DisplayAsDefault") {
    return;
  }
  // Exception: becoming the default shows Focused whatever the form, drawn even if shown, and
  // ceasing to be shows Normal whatever the focus.
  if (show_default_) {
    Redraw(ButtonState::kFocused);
  } else {
    DrawIfNotCurrent(ButtonState::kNormal);
  }
}

void XpButton::Resize() {
  // A raised size leaves the redraw suspended until Enabled is next set or the properties are
  // loaded; until then the window keeps showing the picture it had. A host that counts device
  // pixels has fewer twips to each of them at a higher DPI.
  const surface::Resolution resolution = host_.DrawingResolution();
  const double twips_per_pixel = resolution.client_in_device_pixels
                                     ? surface::kTwipsPerPixel / resolution.scale.Ratio()
                                     : surface::kTwipsPerPixel;
  const auto smallest = static_cast<int>(std::lround(kMinimumTwips / twips_per_pixel));
  const auto too_small = [twips_per_pixel](int pixels) {
    return pixels * twips_per_pixel < kMinimumTwips;
  };
  if (too_small(host_.Height())) {
    paint_suspended_ = true;
    host_.SetHeight(smallest);
  }
  if (too_small(host_.Width())) {
    paint_suspended_ = true;
    host_.SetWidth(smallest);
  }
  if (!paint_suspended_) {
    Redraw(current_state_);
  }
}

void XpButton::MouseLeave() {
  mouse_inside_ = false;
  if (space_down_ || current_state_ == ButtonState::kDisabled) {
    return;
  }
  if ((has_focus_ || show_default_) && current_state_ == ButtonState::kPressed) {
    // Exception: leaving while Pressed shows Focused while the press lasts and Normal once it
    // has ended (after a double-click), drawn even if shown.
    Redraw(is_pressed_ ? ButtonState::kFocused : ButtonState::kNormal);
  } else if ((has_focus_ || show_default_) && !form_active_) {
    // Exception: on an inactive form the leave of a focused or default button draws nothing.
  } else {
    Update();
  }
}

void XpButton::FormActivated(bool active) {
  form_active_ = active;
  if (!active) {
    is_pressed_ = false;
    left_down_ = false;
    space_down_ = false;
  }
  if (enabled_ && active && !mouse_inside_ && (has_focus_ || show_default_)) {
    // Exception: the activation repaints the focus even when it shows already.
    Redraw(ButtonState::kFocused);
  } else if (enabled_ && (!active || mouse_inside_)) {
    Update();
  }
  if (events_ != nullptr) {
    events_->FormActivate(active);
  }
}

}  // namespace orindel::controls
