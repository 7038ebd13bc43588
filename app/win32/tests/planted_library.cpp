// A library that someone has put beside a program under the name of a system library, as one
// could stand in a browser's downloads: bcrypt.dll, oleacc.dll or comctl32.dll. It exports what
// the programs would take from each and answers every call with a failure. Loaded, it leaves a
// mark beside itself, NAME.dll.loaded, which the tests look for.
#include <windows.h>

#define PLANTED extern "C" __declspec(dllexport)

namespace {

constexpr LONG kNotSupported = static_cast<LONG>(0xC00000BB);  // STATUS_NOT_SUPPORTED

}  // namespace

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t mark[MAX_PATH + 8] = {};
    const DWORD length = ::GetModuleFileNameW(self, mark, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      ::lstrcatW(mark, L".loaded");
      HANDLE file = ::CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
      }
    }
  }
  return TRUE;
}

// bcrypt.dll
PLANTED LONG WINAPI BCryptOpenAlgorithmProvider(void**, const wchar_t*, const wchar_t*, ULONG) {
  return kNotSupported;
}
PLANTED LONG WINAPI BCryptCloseAlgorithmProvider(void*, ULONG) {
  return kNotSupported;
}
PLANTED LONG WINAPI BCryptCreateHash(void*, void**, UCHAR*, ULONG, UCHAR*, ULONG, ULONG) {
  return kNotSupported;
}
PLANTED LONG WINAPI BCryptHashData(void*, UCHAR*, ULONG, ULONG) {
  return kNotSupported;
}
PLANTED LONG WINAPI BCryptFinishHash(void*, UCHAR*, ULONG, ULONG) {
  return kNotSupported;
}
PLANTED LONG WINAPI BCryptDestroyHash(void*) {
  return kNotSupported;
}
PLANTED LONG WINAPI BCryptGenRandom(void*, UCHAR*, ULONG, ULONG) {
  return kNotSupported;
}

// oleacc.dll
PLANTED HRESULT WINAPI CreateStdAccessibleObject(HWND, LONG, const GUID*, void**) {
  return E_FAIL;
}
PLANTED LRESULT WINAPI LresultFromObject(const GUID*, WPARAM, void*) {
  return E_FAIL;
}

// comctl32.dll
PLANTED BOOL WINAPI InitCommonControlsEx(const void*) {
  return FALSE;
}
PLANTED BOOL WINAPI SetWindowSubclass(HWND, void*, UINT_PTR, DWORD_PTR) {
  return FALSE;
}
PLANTED BOOL WINAPI RemoveWindowSubclass(HWND, void*, UINT_PTR) {
  return FALSE;
}
PLANTED LRESULT WINAPI DefSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return ::DefWindowProcW(window, message, wparam, lparam);
}
