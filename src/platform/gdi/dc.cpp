// dc.cpp - device contexts: making and freeing them, their damage, and
// their colour and background-mode attributes.
#include "objects.h"
#include "raster.h"
#include "trace/trace.h"

namespace win16::gdi {

namespace {

// What SetTextColor() and SetBkColor() return for an unknown handle. Its top byte is set, so no
// plain RGB colour equals it.
constexpr COLORREF kInvalidColor = 0xFFFFFFFF;

// The Dc is moved into the registry before anything is selected, so it has to be looked up again
// by its handle. Each DC thus starts with a brush, a pen and a font, the three that destroy_dc()
// releases.
HDC add_with_defaults(Dc&& dc) {
  Registry& reg = registry();
  HDC h = reg.add_dc(std::move(dc));
  if (h == 0) return 0;
  Dc* d = reg.dc(h);
  reg.select(*d, reg.stock_brush(WHITE_BRUSH));
  reg.select(*d, reg.stock_pen(BLACK_PEN));
  reg.select(*d, reg.system_font());
  return h;
}

}  // namespace

HDC create_dc(const DcTarget& target) {
  Dc dc;
  dc.target = target;
  return add_with_defaults(std::move(dc));
}

HDC create_memory_dc(int width, int height, COLORREF fill) {
  Dc dc;
  dc.owned = std::make_unique<Surface>();
  dc.owned->resize(width, height, to_pixel(fill));
  // The target points at the heap surface, not into the Dc, so the pointer stays valid when the Dc
  // is moved. The clip uses the size the surface reports after resize().
  dc.target.surface = dc.owned.get();
  dc.target.clip = RECT{0, 0, dc.owned->width, dc.owned->height};
  return add_with_defaults(std::move(dc));
}

RECT destroy_dc(HDC hdc) {
  Registry& reg = registry();
  Dc* dc = reg.parked_dc(hdc);
  if (dc == nullptr) return RECT{0, 0, 0, 0};
  // Copied out first, because dc must not be used after remove_dc().
  RECT damage = dc->damage;
  reg.release(dc->brush);
  reg.release(dc->pen);
  reg.release(dc->font);
  reg.remove_dc(hdc);
  return damage;
}

// Reading the damage also clears it, so a second call with no drawing in between returns an empty
// rectangle.
RECT take_damage(HDC hdc) {
  Dc* dc = registry().dc(hdc);
  if (dc == nullptr) return RECT{0, 0, 0, 0};
  RECT damage = dc->damage;
  dc->damage = RECT{0, 0, 0, 0};
  return damage;
}

// Puts a DC aside for reuse_dc() while keeping its handle. A DC that owns its surface is refused
// with an empty rectangle, the same answer as for a parked DC without damage.
RECT park_dc(HDC hdc) {
  Registry& reg = registry();
  Dc* dc = reg.dc(hdc);
  if (dc == nullptr || dc->owned) return RECT{0, 0, 0, 0};
  const RECT damage = dc->damage;
  // Back to the defaults create_dc() gives, the selections first.
  const HGDIOBJ defaults[] = {reg.stock_brush(WHITE_BRUSH), reg.stock_pen(BLACK_PEN),
                              reg.system_font()};
  const HGDIOBJ selected[] = {dc->brush, dc->pen, dc->font};
  for (int i = 0; i < 3; ++i)
    if (selected[i] != defaults[i]) reg.select(*dc, defaults[i]);
  // A default-built Dc supplies the values, so a parked DC matches a new one even if the defaults
  // change. An attribute added to Dc must be reset here too, or it leaks into the next use.
  const Dc fresh;
  dc->text_color = fresh.text_color;
  dc->bk_color = fresh.bk_color;
  dc->bk_mode = fresh.bk_mode;
  dc->pos = fresh.pos;
  dc->damage = fresh.damage;
  dc->target = DcTarget{};
  dc->parked = true;
  return damage;
}

// Only the target needs setting, as park_dc() has reset the rest. Clearing parked makes a second
// call with the same handle return 0.
HDC reuse_dc(HDC parked, const DcTarget& target) {
  Dc* dc = registry().parked_dc(parked);
  if (dc == nullptr || !dc->parked) return 0;
  dc->target = target;
  dc->parked = false;
  return parked;
}

Surface* dc_surface(HDC hdc) {
  Dc* dc = registry().dc(hdc);
  return dc != nullptr ? dc->target.surface : nullptr;
}

}  // namespace win16::gdi

using win16::gdi::Dc;
using win16::gdi::registry;

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  WIN16_TRACE(gdi, "SetTextColor hdc=0x%04X color=0x%06X", hdc, color);
  Dc* dc = registry().dc(hdc);
  if (dc == nullptr) return win16::gdi::kInvalidColor;
  COLORREF prev = dc->text_color;
  dc->text_color = color;
  return prev;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  WIN16_TRACE(gdi, "SetBkColor hdc=0x%04X color=0x%06X", hdc, color);
  Dc* dc = registry().dc(hdc);
  if (dc == nullptr) return win16::gdi::kInvalidColor;
  COLORREF prev = dc->bk_color;
  dc->bk_color = color;
  return prev;
}

int SetBkMode(HDC hdc, int mode) {
  WIN16_TRACE(gdi, "SetBkMode hdc=0x%04X mode=%d", hdc, mode);
  Dc* dc = registry().dc(hdc);
  // A bad mode leaves the current one unchanged. 0 is neither TRANSPARENT nor OPAQUE, so it cannot
  // be mistaken for a previous mode.
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int prev = dc->bk_mode;
  dc->bk_mode = mode;
  return prev;
}
