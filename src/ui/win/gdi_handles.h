// Owning wrappers for the GDI and USER handles the dialog layer and the skin
// framework hold: each releases its handle the one right way, once.
#pragma once

#include <windows.h>

#include <utility>

namespace zentaric::ui {

// How a handle of each kind is given back.
struct DeleteGdiObject {
  void operator()(HGDIOBJ h) const { ::DeleteObject(h); }
};
struct DestroyIconHandle {
  void operator()(HICON h) const { ::DestroyIcon(h); }
};
struct DestroyMenuHandle {
  void operator()(HMENU h) const { ::DestroyMenu(h); }
};
struct UnhookHandle {
  void operator()(HHOOK h) const { ::UnhookWindowsHookEx(h); }
};

// A GDI object (bitmap, region, font, brush) released by DeleteObject. Must
// not be selected into a DC when it goes. With another Release, a handle of
// another kind that is given back the same way, once.
template <typename Handle, typename Release = DeleteGdiObject>
class UniqueGdiObject {
 public:
  UniqueGdiObject() = default;
  explicit UniqueGdiObject(Handle h) : h_(h) {}
  UniqueGdiObject(UniqueGdiObject&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  UniqueGdiObject& operator=(UniqueGdiObject&& other) noexcept {
    if (this != &other) reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  UniqueGdiObject(const UniqueGdiObject&) = delete;
  UniqueGdiObject& operator=(const UniqueGdiObject&) = delete;
  ~UniqueGdiObject() { reset(); }

  Handle get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  // Gives up ownership, e.g. to SetWindowRgn, which then owns the region.
  Handle release() { return std::exchange(h_, nullptr); }
  void reset(Handle h = nullptr) {
    if (h_ && h_ != h) Release()(h_);
    h_ = h;
  }

 private:
  Handle h_ = nullptr;
};

using UniqueBitmap = UniqueGdiObject<HBITMAP>;
using UniqueRegion = UniqueGdiObject<HRGN>;
using UniqueFont = UniqueGdiObject<HFONT>;
using UniqueBrush = UniqueGdiObject<HBRUSH>;
// An icon loaded without LR_SHARED. A shared icon belongs to the system and
// must never be put in here.
using UniqueIcon = UniqueGdiObject<HICON, DestroyIconHandle>;
// A menu loaded or made here that no window owns.
using UniqueMenu = UniqueGdiObject<HMENU, DestroyMenuHandle>;
// A hook this code set.
using UniqueHook = UniqueGdiObject<HHOOK, UnhookHandle>;

// A memory DC from CreateCompatibleDC, deleted by DeleteDC.
class MemoryDc {
 public:
  MemoryDc() = default;
  explicit MemoryDc(HDC compatibleWith) : dc_(::CreateCompatibleDC(compatibleWith)) {}
  MemoryDc(MemoryDc&& other) noexcept : dc_(std::exchange(other.dc_, nullptr)) {}
  MemoryDc& operator=(MemoryDc&& other) noexcept {
    if (this != &other) {
      reset();
      dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  ~MemoryDc() { reset(); }

  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }
  void reset() {
    if (dc_) ::DeleteDC(dc_);
    dc_ = nullptr;
  }

 private:
  HDC dc_ = nullptr;
};

// A window's DC from GetDC, given back by ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_) ::ReleaseDC(hwnd_, dc_);
  }
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// BeginPaint .. EndPaint around one WM_PAINT.
class PaintDc {
 public:
  explicit PaintDc(HWND hwnd) : hwnd_(hwnd), dc_(::BeginPaint(hwnd, &ps_)) {}
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  ~PaintDc() { ::EndPaint(hwnd_, &ps_); }
  HDC get() const { return dc_; }
  const PAINTSTRUCT& paint() const { return ps_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// Selects an object into a DC for a scope and puts the previous one back, so
// that the object can be deleted afterwards.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? ::SelectObject(dc, object) : nullptr) {}
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() {
    if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A block from GlobalAlloc, freed by GlobalFree unless handed on (a stream
// made with fDeleteOnRelease takes it over).
class GlobalMemory {
 public:
  GlobalMemory() = default;
  GlobalMemory(UINT flags, SIZE_T bytes) : h_(::GlobalAlloc(flags, bytes)) {}
  GlobalMemory(const GlobalMemory&) = delete;
  GlobalMemory& operator=(const GlobalMemory&) = delete;
  ~GlobalMemory() {
    if (h_) ::GlobalFree(h_);
  }
  HGLOBAL get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  HGLOBAL release() { return std::exchange(h_, nullptr); }

 private:
  HGLOBAL h_ = nullptr;
};

// GlobalLock .. GlobalUnlock.
class GlobalLockScope {
 public:
  explicit GlobalLockScope(HGLOBAL h) : h_(h), p_(h ? ::GlobalLock(h) : nullptr) {}
  GlobalLockScope(const GlobalLockScope&) = delete;
  GlobalLockScope& operator=(const GlobalLockScope&) = delete;
  ~GlobalLockScope() {
    if (p_) ::GlobalUnlock(h_);
  }
  void* get() const { return p_; }

 private:
  HGLOBAL h_;
  void* p_;
};

// A window this code created and must destroy (a tooltip, say).
class UniqueWindow {
 public:
  UniqueWindow() = default;
  explicit UniqueWindow(HWND h) : h_(h) {}
  UniqueWindow(const UniqueWindow&) = delete;
  UniqueWindow& operator=(const UniqueWindow&) = delete;
  ~UniqueWindow() { reset(); }
  HWND get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void reset(HWND h = nullptr) {
    if (h_ && ::IsWindow(h_)) ::DestroyWindow(h_);
    h_ = h;
  }

 private:
  HWND h_ = nullptr;
};

}  // namespace zentaric::ui
