// resources.cpp - icons, cursors and system metrics.
//
// Icon and cursor handles count from 0x8000 (gdi's handles stay below).
// Program icons come from the program's resources by name; the stock
// application icon and the arrow cursor are the layer's own.
#include <map>
#include <vector>

#include "user_internal.h"

namespace win16::user {

namespace {

constexpr HICON kStockApplicationIcon = 0x8000;
constexpr HCURSOR kStockArrowCursor = 0x8001;
constexpr HICON kFirstProgramIcon = 0x8010;
constexpr WORD kIdiApplication = 32512;
constexpr WORD kIdcArrow = 32512;
constexpr int kStockIconSize = 32;

bool is_int_resource(LPCSTR name) {
  return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}

// A small window: white client, dark blue caption, black frame.
const Win16Icon& stock_application_icon() {
  static std::vector<uint32_t> pixels = [] {
    constexpr int n = kStockIconSize;
    std::vector<uint32_t> p(n * n, 0x00000000);
    for (int y = 2; y < n - 2; ++y) {
      for (int x = 1; x < n - 1; ++x) {
        bool frame = y == 2 || y == n - 3 || x == 1 || x == n - 2;
        uint32_t rgb = frame ? 0x000000 : (y < 9 ? 0x000080 : 0xFFFFFF);
        p[y * n + x] = 0xFF000000u | rgb;
      }
    }
    return p;
  }();
  static const Win16Icon icon{"APPLICATION", kStockIconSize, kStockIconSize, pixels.data()};
  return icon;
}

struct IconTable {
  std::map<HICON, const Win16Icon*> by_handle;
  std::map<const Win16Icon*, HICON> by_image;
  HICON next = kFirstProgramIcon;
};

IconTable& icons() {
  static IconTable table;
  return table;
}

}  // namespace

const Win16Icon* icon_image(HICON icon) {
  if (icon == kStockApplicationIcon) return &stock_application_icon();
  auto& t = icons();
  auto it = t.by_handle.find(icon);
  return it != t.by_handle.end() ? it->second : nullptr;
}

}  // namespace win16::user

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
  using namespace win16::user;
  if (lpIconName == nullptr) return 0;
  if (is_int_resource(lpIconName)) {
    // Only the stock icon has a number here; the program names its icons.
    WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(lpIconName));
    return (hInstance == 0 && id == kIdiApplication) ? kStockApplicationIcon : 0;
  }
  const Win16Icon* image = win16_find_icon(lpIconName);
  if (image == nullptr || image->argb == nullptr || image->width <= 0 || image->height <= 0)
    return 0;
  auto& t = icons();
  if (auto it = t.by_image.find(image); it != t.by_image.end()) return it->second;
  if (t.next == 0) return 0;  // out of handles
  HICON h = t.next++;
  t.by_handle[h] = image;
  t.by_image[image] = h;
  return h;
}

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
  using namespace win16::user;
  if (hInstance != 0 || !is_int_resource(lpCursorName)) return 0;  // no cursor resources
  WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(lpCursorName));
  return id == kIdcArrow ? kStockArrowCursor : 0;
}

int GetSystemMetrics(int nIndex) {
  using namespace win16::user;
  switch (nIndex) {
    case SM_CXSCREEN: {
      win16::backend::Backend* b = live_backend();
      return b != nullptr ? b->screen_width() : 0;
    }
    case SM_CYSCREEN: {
      win16::backend::Backend* b = live_backend();
      return b != nullptr ? b->screen_height() : 0;
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHTHUMB:
    case SM_CXHSCROLL: return 17;  // VGA sizes of Windows 3.1
    case SM_CXICON:
    case SM_CYICON: return kStockIconSize;  // as Windows' icons, whatever the resolution
    case SM_CYCAPTION: return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    default: return 0;
  }
}

// The program links its own win16_find_resource() from its compiled resource
// script; this weak one finds nothing, as win16_find_icon's default does.
extern "C" __attribute__((weak)) const Win16Resource* win16_find_resource(uint16_t /*type*/,
                                                                          const char* /*name*/) {
  return nullptr;
}
