#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/xp_button/button_state.h"
#include "toolkit/surface/colour.h"
#include "toolkit/surface/device_scale.h"
#include "toolkit/surface/font_description.h"
#include "toolkit/surface/property_store.h"
#include "toolkit/surface/region.h"
#include "toolkit/surface/surface.h"
#include "toolkit/surface/text_renderer.h"

namespace orindel::controls {

// The keys the button answers to; every other is kOther.
enum class Key { kEnter, kSpace, kLeft, kUp, kRight, kDown, kOther };

enum class MouseButton { kLeft, kRight, kMiddle, kOther };

// The mouse buttons held, and the modifier keys, during a move.
struct MouseButtons {
  bool left = false;
  bool right = false;
  bool middle = false;
};
struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
};

enum class FocusDirection { kNext, kPrevious };

// What XpButton needs of the toolkit that hosts it. The Qt widget and the Win32 window implement
// it; tests use a small host of their own.
class XpButtonHost {
 public:
  virtual ~XpButtonHost() = default;

  // The client area in pixels.
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // What the client area's pixels are and the scale the retained image is drawn at; by default
  // 96-dpi pixels at a scale of 1.
  virtual surface::Resolution DrawingResolution() const { return {}; }
  // The control's outer size in pixels; setting one resizes the control, which may notify Resize.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int pixels) = 0;
  virtual void SetHeight(int pixels) = 0;

  // The retained image has been redrawn: show it. The window never asks the button to paint.
  virtual void ShowImage(const surface::Surface& image) = 0;
  virtual void SetWindowShape(const surface::Region& shape) = 0;
  virtual void SetWindowEnabled(bool enabled) = 0;
  // The key whose access-key notification the host sends; empty for none.
  virtual void SetAccessKey(const std::string& key) = 0;
  // A designer marks the form as modified.
  virtual void PropertyChanged(std::string_view name) = 0;
  virtual bool AmbientDisplayAsDefault() const = 0;
  // True when the form runs, false in a designer.
  virtual bool RunMode() const = 0;
  // One pointer-leave notification when the pointer next leaves the client area.
  virtual void RequestLeaveNotification() = 0;
  // Starts and ends the pointer-leave and form-activation notifications (MouseLeave and
  // FormActivated); ending one button's must leave every other button's working.
  virtual void InstallHooks() = 0;
  virtual void RemoveHooks() = 0;
  // Moves the keyboard focus to the next or the previous control in the tab order, later, as the
  // Tab key would.
  virtual void MoveFocus(FocusDirection direction) = 0;
  virtual void RunPendingEvents() = 0;
  // Null when there is no font engine: the caption is then not drawn.
  virtual surface::TextRenderer* Text() = 0;
  // The screen position of the client area's top-left pixel, and moving the pointer; a step
  // that fails gives false and is skipped.
  virtual bool ClientOriginOnScreen(int& x, int& y) const = 0;
  virtual bool SetCursorPos(int x, int y) = 0;
};

// What the button raises, in the order of their dispatch numbers.
class XpButtonEvents {
 public:
  virtual ~XpButtonEvents() = default;
  virtual void Click() {}
  virtual void DblClick() {}
  virtual void MouseMove(MouseButtons /*buttons*/, Modifiers /*modifiers*/, int /*x*/, int /*y*/) {}
  virtual void FormActivate(bool /*active*/) {}
};

// The key of a caption's access key, lower case: the character after the first ampersand that is
// not part of a doubled pair; empty when there is none.
std::string GetAccessKey(std::string_view caption);

// The caption a new button gets from the captions of the buttons already on its form (its own,
// still empty, among them), or its name when "&OK", "&Cancel" and "&Apply" are all taken.
std::string DefaultCaption(const std::vector<std::string>& button_captions,
                           std::string_view own_name);

// The design font of a new button.
surface::FontDescription DesignFont();

// The flags the button's look follows.
struct ButtonFlags {
  bool enabled = true;
  bool pressed = false;  // by the space bar, or by the left button with the pointer inside
  bool inside = false;   // the pointer is over the button
  bool focused = false;
  bool form_active = false;
  bool is_default = false;  // the form shows it as its default button
};

// The state the flags call for: Disabled; else Pressed while pressed; else Normal on an inactive
// form; else Hot under the pointer; else Focused with the focus or as the default; else Normal.
ButtonState StateFor(const ButtonFlags& flags);

// The XP-style push button: its properties, stored properties and the state machine that turns
// the host's notifications into the five drawn states and into Click. Plain C++; every pixel goes
// through Redraw into the retained image.
//
// Notification     Effect (conditions in this order; "if not current" skips a state already shown)
// mouse down       left button only: HasFocus, IsPressed, LeftDown; Pressed if not current
// mouse move       MouseInside (bounds included), ask for a leave notification while inside;
//                  nothing more while the form is inactive or the space bar is down; else
//                  inside: Pressed / Hot, outside: Focused / Normal, if not current; MouseMove
// mouse up         left, form active: inside Hot if not current, else Focused when focused;
//                  Click when inside, focused and pressed; then no press, whatever the form
// double-click     after a left press: Pressed, DblClick
// key down         Enter: Click; space (not while the left button is down): Pressed;
//                  arrows: previous or next control
// key up           space, not while the left button is down: Hot / Focused, Click if pressed
// access key       enabled: cancels a space press, else runs pending events and raises Click
// focus in         HasFocus; inside: Hot unless Hot or Pressed; outside: Focused unless pressed
// focus out        no focus, no press; enabled: Normal on an inactive form, else Hot inside,
//                  else Focused for the default button, else Normal if not current
// leave            Focused or Normal, unless the space bar is down or the button is disabled
// form (de)active  Hot or Focused / Normal with every press cleared; FormActivate true / false
class XpButton {
 public:
  // Creation: nothing is drawn until Enabled is first set or the stored properties are loaded.
  explicit XpButton(XpButtonHost& host, XpButtonEvents* events = nullptr);
  XpButton(const XpButton&) = delete;
  XpButton& operator=(const XpButton&) = delete;

  // A new instance placed on a form: the default caption from the sibling buttons' captions,
  // ForeColor 0, Enabled, FocusRect. Draws the first state.
  void InitNew(const std::vector<std::string>& button_captions, std::string_view own_name);
  // Loading and saving the stored properties, and the end of the control.
  void Load(const surface::PropertyStore& store);
  void Save(surface::PropertyStore& store) const;
  void Terminate();

  void SetEvents(XpButtonEvents* events) { events_ = events; }

  // Properties.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  const surface::FontDescription& Font() const { return font_; }
  void SetFont(surface::FontDescription font);
  surface::Colour ForeColour() const { return fore_colour_; }
  void SetForeColour(surface::Colour colour);
  bool FocusRect() const { return focus_rect_; }
  void SetFocusRect(bool focus_rect);

  // Moves the pointer to the middle of the button.
  void SnapMouseTo();

  // Draws the whole button in `state` and gives the window its shape; nothing while a redraw is
  // suspended. The image is drawn in device pixels at the host's resolution, the shape is given
  // in the client area's pixels.
  void Redraw(ButtonState state);

  // Host notifications; X and Y are client pixels.
  void MouseDown(MouseButton button);
  void MouseMove(MouseButtons buttons, Modifiers modifiers, int x, int y);
  void MouseUp(MouseButton button);
  void DblClick();
  void KeyDown(Key key);
  void KeyUp(Key key);
  void AccessKeyPress();
  void FocusIn();
  void FocusOut();
  void AmbientChanged(std::string_view property_name);
  void Resize();
  // The font object's attributes changed.
  void FontChanged();

  // The two notifications the host does not pass on: the pointer left the client area, and the
  // form that holds the button was activated or deactivated.
  void MouseLeave();
  void FormActivated(bool active);

  // What the picture shows and the flags behind it.
  ButtonState CurrentState() const { return current_state_; }
  bool PaintSuspended() const { return paint_suspended_; }
  bool MouseInside() const { return mouse_inside_; }
  bool HasFocus() const { return has_focus_; }
  bool IsPressed() const { return is_pressed_; }
  bool FormActive() const { return form_active_; }
  const surface::Surface& Image() const { return image_; }

 private:
  void DrawIfNotCurrent(ButtonState state);
  // Draws the state the flags call for, when it is not the one shown.
  void Update();
  ButtonFlags Flags() const;
  // What a space press ended by its release or by an access key shows: Hot over the button,
  // Focused elsewhere, drawn even if shown and whatever the form.
  void ShowEndOfSpacePress();
  void RaiseClick();

  XpButtonHost& host_;
  XpButtonEvents* events_;
  surface::Surface image_;

  std::string caption_;
  bool enabled_ = true;
  surface::FontDescription font_;
  surface::Colour fore_colour_ = 0;
  bool focus_rect_ = true;

  ButtonState current_state_ = ButtonState::kDisabled;
  bool paint_suspended_ = true;
  bool mouse_inside_ = false;
  bool has_focus_ = false;
  bool is_pressed_ = false;
  bool left_down_ = false;
  bool space_down_ = false;
  bool form_active_ = false;
  bool show_default_ = false;
  MouseButton last_button_ = MouseButton::kOther;
};

}  // namespace orindel::controls
