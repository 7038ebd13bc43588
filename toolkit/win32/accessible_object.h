#pragma once

#include <windows.h>
//
#include <oleacc.h>

#include <functional>
#include <optional>
#include <string>

// What a screen reader reads of a window of ours that the system's accessibility would show as a
// nameless client area.
namespace orindel::win32 {

// An IAccessible for a window, standing for its client area. It answers for the window itself with
// what its subclass says of it (role, name, state, value, default action) and leaves the rest
// (place, parent, children, navigation, hit testing) to the system's own client object for the
// window. A screen reader may hold it after the window is gone: from Disconnect on, every call
// says that the object is no longer there.
class AccessibleObject : public IAccessible {
 public:
  AccessibleObject(const AccessibleObject&) = delete;
  AccessibleObject& operator=(const AccessibleObject&) = delete;

  // The window is gone, or going.
  void Disconnect();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: screen readers call the interface's methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override;

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

 protected:
  explicit AccessibleObject(HWND window);
  virtual ~AccessibleObject();

  HWND window() const { return window_; }

  // What the window is to a screen reader. Called only while the window is there.
  virtual LONG Role() const = 0;
  // Its window text unless a subclass says otherwise.
  virtual std::wstring Name() const;
  // Focusable, focused, unavailable and invisible as the window is; a subclass adds its own.
  virtual LONG State() const;
  // False for none.
  virtual bool Value(std::wstring& value) const;
  // Empty for none.
  virtual std::wstring DefaultAction() const { return {}; }
  virtual HRESULT DoDefaultAction() { return DISP_E_MEMBERNOTFOUND; }
  virtual std::wstring KeyboardShortcut() const { return {}; }
  // Parts of the window that are no windows of their own (a list's rows), children 1 to the
  // count; nothing leaves the children to the system's client object.
  virtual std::optional<LONG> ElementCount() const { return std::nullopt; }
  virtual std::wstring ElementName(LONG) const { return {}; }
  virtual LONG ElementRole(LONG) const { return ROLE_SYSTEM_LISTITEM; }
  virtual LONG ElementState(LONG) const { return 0; }
  // In screen coordinates; false when the element has no place.
  virtual bool ElementLocation(LONG, RECT&) const { return false; }

 private:
  // Whether a call is about the window itself and the window is still there; `result` is what
  // to answer otherwise.
  bool ForSelf(const VARIANT& child, HRESULT& result) const;
  // The element a call is about, while the window is there; 0 when it is about none.
  LONG ElementOf(const VARIANT& child) const;
  // One of the window's texts (`text_of`: its name, shortcut or default action) as a screen reader
  // asks it: S_FALSE with no text when it has none.
  HRESULT TextOfSelf(const VARIANT& child, BSTR* out,
                     std::wstring (AccessibleObject::*text_of)() const) const;
  // Likewise its role or state (`number_of`), as a number.
  HRESULT NumberOfSelf(const VARIANT& child, VARIANT* out,
                       LONG (AccessibleObject::*number_of)() const) const;
  // What the system's client object answers, while the window is there.
  template <typename Call>
  HRESULT FromSystem(const Call& call) const {
    if (window_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    return system_ != nullptr ? call(*system_) : DISP_E_MEMBERNOTFOUND;
  }

  HWND window_;
  IAccessible* system_ = nullptr;  // the system's client object for the window, or null
  LONG references_ = 1;
};

// Where a window keeps its AccessibleObject: made at the first request and given to every
// WM_GETOBJECT for the client area; disconnected and let go with the window.
class AccessibleSlot {
 public:
  AccessibleSlot() = default;
  AccessibleSlot(const AccessibleSlot&) = delete;
  AccessibleSlot& operator=(const AccessibleSlot&) = delete;
  ~AccessibleSlot() { Reset(); }

  // The answer to WM_GETOBJECT: the object `make` gives (one reference, owned by the slot) for the
  // client area, or 0 for anything else, which the default procedure then answers.
  LRESULT Answer(WPARAM wparam, LPARAM lparam, const std::function<AccessibleObject*()>& make);
  void Reset();

 private:
  AccessibleObject* object_ = nullptr;
};

// What a described window says beyond its role, name and value: state bits of its own (busy), and
// the rows of a list view as its children.
struct DescriptionExtras {
  std::function<LONG()> state;
  bool list_rows = false;
};

// Has screen readers read a control of the system's, whose own object would give it no name (or,
// under Wine, no role), as `role` named `name`, with the value `value` gives when there is one.
// The name becomes the window's text as well; without one, the name is the window's text as it
// stands, every ampersand in it included. Holds for as long as the window. With `list_rows`, the
// window is a list view in report view whose rows are its children: list items named by their
// cells, each after the first with its column's header ("a.bin[01].bun, ｻｲｽﾞ(KB): 33").
void Describe(HWND window, LONG role, std::optional<std::wstring> name,
              std::function<std::optional<std::wstring>()> value = {},
              DescriptionExtras extras = {});

// A text for a screen reader, owned by the caller; null when there is no memory.
BSTR NewText(const std::wstring& text);

}  // namespace orindel::win32
