#include "toolkit/win32/accessible_object.h"

#include <commctrl.h>

#include <cwchar>
#include <utility>
#include <vector>

#include "base/system_library.h"
#include "toolkit/win32/common_controls.h"

namespace orindel::win32 {

namespace {

// The system's client object, and those it passes on, are reached through their own interface
// identifier, spelt here: the one mingw-w64's libraries export does not hold it when linked
// statically.
const IID kIAccessible = __uuidof(IAccessible);

// Active Accessibility's functions, from oleacc.dll in the system's folder: that library is no
// KnownDLL, and imported it would be looked for in the program's folder first.
constexpr const wchar_t* kAccessibility = L"oleacc.dll";

HRESULT CreateStandardObject(HWND window, LONG object, REFIID iid, void** made) {
  static const auto create = SystemFunction<decltype(::CreateStdAccessibleObject)>(
      kAccessibility, "CreateStdAccessibleObject");
  return create != nullptr ? create(window, object, iid, made) : E_NOTIMPL;
}

LRESULT ResultFromObject(REFIID iid, WPARAM wparam, IUnknown* object) {
  static const auto answer =
      SystemFunction<decltype(::LresultFromObject)>(kAccessibility, "LresultFromObject");
  return answer != nullptr ? answer(iid, wparam, object) : static_cast<LRESULT>(E_NOTIMPL);
}

bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

}  // namespace

// The length is passed explicitly, so an empty text gives an empty BSTR and null is left to mean
// that memory ran out.
BSTR NewText(const std::wstring& text) {
  return ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

AccessibleObject::AccessibleObject(HWND window) : window_(window) {
  void* system = nullptr;
  if (SUCCEEDED(CreateStandardObject(window, OBJID_CLIENT, kIAccessible, &system))) {
    system_ = static_cast<IAccessible*>(system);
  }
}

AccessibleObject::~AccessibleObject() {
  Disconnect();
}

// May run twice, from the slot and again from the destructor; system_ is null by the second time,
// so it is released once.
void AccessibleObject::Disconnect() {
  window_ = nullptr;
  if (system_ != nullptr) {
    system_->Release();
    system_ = nullptr;
  }
}

bool AccessibleObject::ForSelf(const VARIANT& child, HRESULT& result) const {
  if (window_ == nullptr) {
    result = RPC_E_DISCONNECTED;
    return false;
  }
  if (!IsSelf(child)) {
    result = E_INVALIDARG;  // no child of ours, or one the caller must ask by ElementOf
    return false;
  }
  return true;
}

LONG AccessibleObject::ElementOf(const VARIANT& child) const {
  if (window_ == nullptr || child.vt != VT_I4 || child.lVal <= 0) {
    return 0;
  }
  const std::optional<LONG> count = ElementCount();
  return count && child.lVal <= *count ? child.lVal : 0;
}

// The pointer is to a virtual member, so a subclass's override is what runs. The output is set to
// null before the first refusal, so the caller never finds a stale pointer there.
HRESULT AccessibleObject::TextOfSelf(const VARIANT& child, BSTR* out,
                                     std::wstring (AccessibleObject::*text_of)() const) const {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = nullptr;
  HRESULT result = S_OK;
  if (!ForSelf(child, result)) {
    return result;
  }
  const std::wstring text = (this->*text_of)();
  if (text.empty()) {
    return S_FALSE;
  }
  *out = NewText(text);
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The output may arrive uninitialised, so it is initialised without clearing old contents; after a
// refusal it reads as VT_EMPTY.
HRESULT AccessibleObject::NumberOfSelf(const VARIANT& child, VARIANT* out,
                                       LONG (AccessibleObject::*number_of)() const) const {
  if (out == nullptr) {
    return E_POINTER;
  }
  ::VariantInit(out);
  HRESULT result = S_OK;
  if (!ForSelf(child, result)) {
    return result;
  }
  out->vt = VT_I4;
  out->lVal = (this->*number_of)();
  return S_OK;
}

std::wstring AccessibleObject::Name() const {
  const int length = ::GetWindowTextLengthW(window_);
  // GetWindowTextW counts the terminator in its size, hence the extra place. The zero fill makes
  // the result empty if nothing is copied, and the return below stops at the first null.
  std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(window_, text.data(), length + 1);
  return text.data();
}

LONG AccessibleObject::State() const {
  LONG state = 0;
  if ((::GetWindowLongPtrW(window_, GWL_STYLE) & WS_TABSTOP) != 0) {
    state |= STATE_SYSTEM_FOCUSABLE;
  }
  // GetFocus sees only the calling thread's message queue, so this bit depends on the call running
  // on the window's own thread.
  if (::GetFocus() == window_) {
    state |= STATE_SYSTEM_FOCUSED;
  }
  if (!::IsWindowEnabled(window_)) {
    state |= STATE_SYSTEM_UNAVAILABLE;
  }
  // Also false when the window's own style says visible but a parent is hidden.
  if (!::IsWindowVisible(window_)) {
    state |= STATE_SYSTEM_INVISIBLE;
  }
  return state;
}

bool AccessibleObject::Value(std::wstring&) const {
  return false;
}

// --- IUnknown

HRESULT STDMETHODCALLTYPE AccessibleObject::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  // IAccessible derives from IDispatch, and that from IUnknown, so one pointer serves all three.
  // The caller gets a reference of its own to release.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kIAccessible) {
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE AccessibleObject::AddRef() {
  return static_cast<ULONG>(::InterlockedIncrement(&references_));
}

ULONG STDMETHODCALLTYPE AccessibleObject::Release() {
  // The decremented count is kept in a local because the object may be gone by the return.
  // Counting starts at 1, the maker's reference.
  const LONG left = ::InterlockedDecrement(&references_);
  if (left == 0) {
    delete this;
  }
  return static_cast<ULONG>(left);
}

// --- IDispatch

HRESULT STDMETHODCALLTYPE AccessibleObject::GetTypeInfoCount(UINT* count) {
  // A count of 0 says there is no type information, in line with the E_NOTIMPL answers below.
  if (count == nullptr) {
    return E_POINTER;
  }
  *count = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE AccessibleObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) {
    *info = nullptr;
  }
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE AccessibleObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE AccessibleObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*,
                                                   VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// --- IAccessible: what the window itself is

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accName(VARIANT child, BSTR* name) {
  if (const LONG element = ElementOf(child); element != 0 && name != nullptr) {
    *name = NewText(ElementName(element));
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  return TextOfSelf(child, name, &AccessibleObject::Name);
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accValue(VARIANT child, BSTR* value) {
  if (value == nullptr) {
    return E_POINTER;
  }
  *value = nullptr;
  HRESULT result = S_OK;
  if (!ForSelf(child, result)) {
    return result;
  }
  // Unlike in TextOfSelf, an empty text is an answer here: it gives S_OK with an empty BSTR, and
  // only false from Value means that there is no value.
  std::wstring text;
  if (!Value(text)) {
    return DISP_E_MEMBERNOTFOUND;
  }
  *value = NewText(text);
  return *value != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accRole(VARIANT child, VARIANT* role) {
  if (const LONG element = ElementOf(child); element != 0 && role != nullptr) {
    ::VariantInit(role);
    role->vt = VT_I4;
    role->lVal = ElementRole(element);
    return S_OK;
  }
  return NumberOfSelf(child, role, &AccessibleObject::Role);
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accState(VARIANT child, VARIANT* state) {
  if (const LONG element = ElementOf(child); element != 0 && state != nullptr) {
    ::VariantInit(state);
    state->vt = VT_I4;
    state->lVal = ElementState(element);
    return S_OK;
  }
  return NumberOfSelf(child, state, &AccessibleObject::State);
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  return TextOfSelf(child, shortcut, &AccessibleObject::KeyboardShortcut);
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accDefaultAction(VARIANT child, BSTR* action) {
  return TextOfSelf(child, action, &AccessibleObject::DefaultAction);
}

HRESULT STDMETHODCALLTYPE AccessibleObject::accDoDefaultAction(VARIANT child) {
  HRESULT result = S_OK;
  if (!ForSelf(child, result)) {
    return result;
  }
  return DoDefaultAction();
}

HRESULT STDMETHODCALLTYPE AccessibleObject::put_accName(VARIANT, BSTR) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE AccessibleObject::put_accValue(VARIANT, BSTR) {
  return E_NOTIMPL;
}

// --- IAccessible: the rest, as the system's client object answers it

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accParent(IDispatch** parent) {
  // FromSystem runs the lambda only while the window is connected and the system's object exists,
  // so neither this nor the forwards below test for them.
  return FromSystem([&](IAccessible& system) { return system.get_accParent(parent); });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accChildCount(LONG* count) {
  if (window_ != nullptr && count != nullptr) {
    if (const std::optional<LONG> elements = ElementCount()) {
      *count = *elements;
      return S_OK;
    }
  }
  return FromSystem([&](IAccessible& system) { return system.get_accChildCount(count); });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accChild(VARIANT child, IDispatch** object) {
  if (ElementOf(child) != 0 && object != nullptr) {
    *object = nullptr;
    return S_FALSE;  // an element is answered for by this object, under its child id
  }
  return FromSystem([&](IAccessible& system) { return system.get_accChild(child, object); });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accDescription(VARIANT child, BSTR* description) {
  return FromSystem(
      [&](IAccessible& system) { return system.get_accDescription(child, description); });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accHelp(VARIANT child, BSTR* help) {
  return FromSystem([&](IAccessible& system) { return system.get_accHelp(child, help); });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accHelpTopic(BSTR* file, VARIANT child,
                                                             LONG* topic) {
  return FromSystem(
      [&](IAccessible& system) { return system.get_accHelpTopic(file, child, topic); });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accFocus(VARIANT* focus) {
  return FromSystem([&](IAccessible& system) { return system.get_accFocus(focus); });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accSelection(VARIANT* selection) {
  return FromSystem([&](IAccessible& system) { return system.get_accSelection(selection); });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::accSelect(LONG flags, VARIANT child) {
  return FromSystem([&](IAccessible& system) { return system.accSelect(flags, child); });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::accLocation(LONG* left, LONG* top, LONG* width,
                                                        LONG* height, VARIANT child) {
  if (const LONG element = ElementOf(child); element != 0) {
    RECT place{};
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
      return E_POINTER;
    }
    if (!ElementLocation(element, place)) {
      return S_FALSE;
    }
    *left = place.left;
    *top = place.top;
    *width = place.right - place.left;
    *height = place.bottom - place.top;
    return S_OK;
  }
  return FromSystem(
      [&](IAccessible& system) { return system.accLocation(left, top, width, height, child); });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::accNavigate(LONG direction, VARIANT start,
                                                        VARIANT* end) {
  return FromSystem([&](IAccessible& system) { return system.accNavigate(direction, start, end); });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::accHitTest(LONG x, LONG y, VARIANT* child) {
  return FromSystem([&](IAccessible& system) { return system.accHitTest(x, y, child); });
}

// --- AccessibleSlot

LRESULT AccessibleSlot::Answer(WPARAM wparam, LPARAM lparam,
                               const std::function<AccessibleObject*()>& make) {
  // The object identifier comes in the low 32 bits, whatever the width of lParam.
  if (static_cast<DWORD>(lparam) != static_cast<DWORD>(OBJID_CLIENT)) {
    return 0;
  }
  if (object_ == nullptr) {
    object_ = make();
  }
  if (object_ == nullptr) {
    return 0;
  }
  const LRESULT answer = ResultFromObject(kIAccessible, wparam, object_);
  return SUCCEEDED(static_cast<HRESULT>(answer)) ? answer : 0;
}

void AccessibleSlot::Reset() {
  if (object_ != nullptr) {
    // Must come before Release, which may delete the object. If a screen reader still holds it, it
    // lives on disconnected.
    object_->Disconnect();
    object_->Release();
    object_ = nullptr;
  }
}

// --- Describe

namespace {

struct Description {
  LONG role;
  std::optional<std::wstring> name;  // the window's text when there is none
  std::function<std::optional<std::wstring>()> value;
  DescriptionExtras extras;
  AccessibleSlot slot;
};

std::wstring ListText(HWND list, int row, int column) {
  std::wstring text(260, L'\0');
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text.data();
  item.cchTextMax = static_cast<int>(text.size());
  const auto length = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                     reinterpret_cast<LPARAM>(&item));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::wstring HeaderText(HWND list, int column) {
  std::wstring text(260, L'\0');
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT;
  c.pszText = text.data();
  c.cchTextMax = static_cast<int>(text.size());
  if (!::SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                      reinterpret_cast<LPARAM>(&c))) {
    return {};
  }
  text.resize(std::wcslen(text.c_str()));
  return text;
}

int ListColumns(HWND list) {
  const auto header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  return header != nullptr ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
}

class DescribedObject : public AccessibleObject {
 public:
  DescribedObject(HWND window, const Description& description)
      : AccessibleObject(window), description_(description) {}

 protected:
  LONG Role() const override { return description_.role; }
  std::wstring Name() const override {
    return description_.name ? *description_.name : AccessibleObject::Name();
  }
  bool Value(std::wstring& value) const override {
    std::optional<std::wstring> now = description_.value ? description_.value() : std::nullopt;
    if (!now) {
      return false;
    }
    value = std::move(*now);
    return true;
  }
  LONG State() const override {
    const auto& own = description_.extras.state;
    return AccessibleObject::State() | (own ? own() : 0);
  }

  // A list view's rows, read from the list as it stands. The system's own row objects would do
  // on Windows, but Wine's client object knows no rows, and this object answers every name.
  std::optional<LONG> ElementCount() const override {
    if (!description_.extras.list_rows) {
      return std::nullopt;
    }
    return static_cast<LONG>(::SendMessageW(window(), LVM_GETITEMCOUNT, 0, 0));
  }
  std::wstring ElementName(LONG element) const override {
    const int row = static_cast<int>(element) - 1;
    std::wstring name = ListText(window(), row, 0);
    for (int column = 1; column < ListColumns(window()); ++column) {
      name += L", " + HeaderText(window(), column) + L": " + ListText(window(), row, column);
    }
    return name;
  }
  LONG ElementState(LONG element) const override {
    const auto row = static_cast<WPARAM>(element - 1);
    const auto marks = static_cast<UINT>(
        ::SendMessageW(window(), LVM_GETITEMSTATE, row, LVIS_SELECTED | LVIS_FOCUSED));
    LONG state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    if ((marks & LVIS_SELECTED) != 0) {
      state |= STATE_SYSTEM_SELECTED;
    }
    if ((marks & LVIS_FOCUSED) != 0 && ::GetFocus() == window()) {
      state |= STATE_SYSTEM_FOCUSED;
    }
    return state;
  }
  bool ElementLocation(LONG element, RECT& place) const override {
    place.left = LVIR_BOUNDS;
    if (!::SendMessageW(window(), LVM_GETITEMRECT, static_cast<WPARAM>(element - 1),
                        reinterpret_cast<LPARAM>(&place))) {
      return false;
    }
    ::MapWindowPoints(window(), nullptr, reinterpret_cast<POINT*>(&place), 2);
    return true;
  }

 private:
  const Description& description_;  // lives until the window's WM_NCDESTROY disconnects this
};

LRESULT CALLBACK DescribedProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                               DWORD_PTR data) {
  auto* description = reinterpret_cast<Description*>(data);
  switch (message) {
    case WM_GETOBJECT:
      if (const LRESULT answer = description->slot.Answer(
              wparam, lparam, [&] { return new DescribedObject(window, *description); })) {
        return answer;
      }
      break;
    case WM_NCDESTROY:
      win32::RemoveWindowSubclass(window, DescribedProc, id);
      delete description;
      break;
    default:
      break;
  }
  return win32::DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

void Describe(HWND window, LONG role, std::optional<std::wstring> name,
              std::function<std::optional<std::wstring>()> value, DescriptionExtras extras) {
  if (window == nullptr) {
    return;
  }
  if (name) {
    ::SetWindowTextW(window, name->c_str());
  }
  auto* description =
      new Description{role, std::move(name), std::move(value), std::move(extras), {}};
  if (!win32::SetWindowSubclass(window, DescribedProc, 0,
                                reinterpret_cast<DWORD_PTR>(description))) {
    delete description;
  }
}

}  // namespace orindel::win32
