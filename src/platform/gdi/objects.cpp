// objects.cpp - the handle table and the object calls: stock objects,
// brushes, pens, SelectObject, DeleteObject, UnrealizeObject.
#include "objects.h"

#include "trace/trace.h"

namespace win16::gdi {

namespace {

// Indexed by stock brush number, from WHITE_BRUSH to NULL_BRUSH. The last entry is only a filler:
// that brush is hollow, so its colour is not painted.
constexpr COLORREF kStockBrushColors[] = {
    RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0), 0,
};

}  // namespace

// The order of these adds matters. A new table hands out slots 1, 2, 3 and so on, and
// stock_brush(), stock_pen() and system_font() compute their handles from that without a lookup:
// BLACK_BRUSH, index 4, must sit in slot 5 to be handle 0x5005.
Registry::Registry() {
  for (int i = 0; i < kStockBrushSlots; ++i) {
    Brush b;
    b.life.stock = true;
    b.hollow = i == NULL_BRUSH;
    b.color = kStockBrushColors[i];
    m_brushes.add(std::move(b));
  }
  const COLORREF pen_colors[] = {RGB(255, 255, 255), RGB(0, 0, 0), 0};
  for (int i = 0; i < kStockPenSlots; ++i) {
    Pen p;
    p.life.stock = true;
    p.style = i == 2 ? PS_NULL : PS_SOLID;
    p.color = pen_colors[i];
    m_pens.add(std::move(p));
  }
  Font f;
  f.life.stock = true;
  m_fonts.add(std::move(f));
}

// Objects whose deletion is pending are still counted, since they keep their slots until the last
// release.
ObjectTally Registry::tally() const {
  auto any = [](const auto&) { return true; };
  ObjectTally t;
  t.dcs = m_dcs.count_if([](const Dc& d) { return !d.parked; });
  t.parked_dcs = m_dcs.count_if([](const Dc& d) { return d.parked; });
  t.brushes = m_brushes.count_if(any);
  t.pens = m_pens.count_if(any);
  t.fonts = m_fonts.count_if(any);
  return t;
}

// Drops the pending objects that selected_brush() still finds. PatBlt uses the latter, so a
// context goes on painting with a deleted brush it holds.
Brush* Registry::brush(HBRUSH h) {
  Brush* b = selected_brush(h);
  return b != nullptr && !b->life.delete_pending ? b : nullptr;
}

Pen* Registry::pen(HPEN h) {
  Pen* p = selected_pen(h);
  return p != nullptr && !p->life.delete_pending ? p : nullptr;
}

Font* Registry::font(HFONT h) {
  if (!is_gdi_handle(h) || handle_kind(h) != Kind::font) return nullptr;
  Font* f = m_fonts.get(handle_slot(h));
  return f != nullptr && !f->life.delete_pending ? f : nullptr;
}

// A full table gives 0, which lies outside the handle range, so later lookups turn it down.
HDC Registry::add_dc(Dc&& dc) {
  int slot = m_dcs.add(std::move(dc));
  return slot < 0 ? 0 : make_handle(Kind::dc, slot);
}

HBRUSH Registry::add_brush(Brush&& b) {
  int slot = m_brushes.add(std::move(b));
  return slot < 0 ? 0 : make_handle(Kind::brush, slot);
}

HPEN Registry::add_pen(Pen&& p) {
  int slot = m_pens.add(std::move(p));
  return slot < 0 ? 0 : make_handle(Kind::pen, slot);
}

// Looks through parked_dc() so that parked contexts can go too. Only the slot is emptied: the
// selections the context counted must be let go with release() separately.
void Registry::remove_dc(HDC h) {
  if (parked_dc(h) != nullptr) m_dcs.remove(handle_slot(h));
}

HGDIOBJ Registry::stock(int index) const {
  if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return stock_brush(index);
  if (index >= WHITE_PEN && index <= NULL_PEN) return stock_pen(index);
  // There is one font: every stock font is the system font.
  if (index >= 10 && index <= 16 && index != 15) return system_font();
  return 0;
}

// Also finds objects pending deletion, so callers test that flag themselves. The pointer leads
// into the table's vector and may dangle once another object of that kind is added. Contexts give
// nullptr, which keeps them out of selection and deletion.
ObjectLife* Registry::life_of(HGDIOBJ obj) {
  if (!is_gdi_handle(obj)) return nullptr;
  int slot = handle_slot(obj);
  switch (handle_kind(obj)) {
    case Kind::brush: {
      Brush* b = m_brushes.get(slot);
      return b != nullptr ? &b->life : nullptr;
    }
    case Kind::pen: {
      Pen* p = m_pens.get(slot);
      return p != nullptr ? &p->life : nullptr;
    }
    case Kind::font: {
      Font* f = m_fonts.get(slot);
      return f != nullptr ? &f->life : nullptr;
    }
    case Kind::dc: return nullptr;
  }
  return nullptr;
}

bool Registry::live_object(HGDIOBJ obj) {
  ObjectLife* life = life_of(obj);
  return life != nullptr && !life->delete_pending;
}

// Checks nothing itself; callers have already found the object through life_of().
void Registry::free_object(HGDIOBJ obj) {
  int slot = handle_slot(obj);
  switch (handle_kind(obj)) {
    case Kind::brush: m_brushes.remove(slot); break;
    case Kind::pen: m_pens.remove(slot); break;
    case Kind::font: m_fonts.remove(slot); break;
    case Kind::dc: break;
  }
}

HGDIOBJ Registry::select(Dc& dc, HGDIOBJ obj) {
  ObjectLife* life = life_of(obj);
  if (life == nullptr || life->delete_pending) return 0;
  HGDIOBJ* slot = nullptr;
  switch (handle_kind(obj)) {
    case Kind::brush: slot = &dc.brush; break;
    case Kind::pen: slot = &dc.pen; break;
    case Kind::font: slot = &dc.font; break;
    case Kind::dc: return 0;
  }
  HGDIOBJ prev = *slot;
  // Selecting the object already held takes its count from 1 to 2 and back to 1, and returns its
  // own handle.
  ++life->selections;
  *slot = obj;
  // This may free a deleted object on its last hold; prev is then returned as a number that no
  // longer finds anything.
  release(prev);
  return prev;
}

// With a brush held by two contexts and then deleted, the first release leaves a count of 1 and
// the second frees it. Handle 0 is ignored.
void Registry::release(HGDIOBJ obj) {
  ObjectLife* life = life_of(obj);
  if (life == nullptr) return;
  if (life->selections > 0) --life->selections;
  if (life->delete_pending && life->selections == 0) free_object(obj);
}

bool Registry::remove_object(HGDIOBJ obj) {
  ObjectLife* life = life_of(obj);
  if (life == nullptr || life->delete_pending || life->stock) return false;
  if (life->selections > 0) {
    // The slot stays occupied, so the handle number cannot be reused while a context holds the
    // object.
    life->delete_pending = true;
  } else {
    free_object(obj);
  }
  return true;
}

// On false, *color is left untouched; color may be null when only the answer matters.
bool brush_color(HBRUSH brush, COLORREF* color) {
  Brush* b = registry().brush(brush);
  if (b == nullptr || b->hollow) return false;
  if (color != nullptr) *color = b->color;
  return true;
}

}  // namespace win16::gdi

using win16::gdi::registry;

HGDIOBJ GetStockObject(int object) {
  return registry().stock(object);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  win16::gdi::Brush b;
  b.color = color;
  HBRUSH h = registry().add_brush(std::move(b));
  WIN16_TRACE(gdi, "CreateSolidBrush color=0x%06X result=0x%04X", color, h);
  return h;
}

// PS_NULL takes no new slot: callers share the stock pen, and deleting it succeeds without effect.
HPEN CreatePen(int style, int width, COLORREF color) {
  HPEN h = 0;
  if (style == PS_NULL) {
    h = registry().stock_pen(NULL_PEN);
  } else {
    // Dashed and dotted styles are drawn solid.
    win16::gdi::Pen p;
    p.style = PS_SOLID;
    // Keeps widths in 1..255: 0 becomes 1, and 300 becomes 255.
    p.width = width < 1 ? 1 : (width > 255 ? 255 : width);
    p.color = color;
    h = registry().add_pen(std::move(p));
  }
  WIN16_TRACE(gdi, "CreatePen style=%d width=%d color=0x%06X result=0x%04X", style, width, color,
              h);
  return h;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  win16::gdi::Dc* dc = registry().dc(hdc);
  HGDIOBJ prev = dc != nullptr ? registry().select(*dc, object) : 0;
  WIN16_TRACE(gdi, "SelectObject hdc=0x%04X obj=0x%04X prev=0x%04X", hdc, object, prev);
  return prev;
}

// Liveness is tested first because remove_object() gives false for dead and stock handles alike. A
// second delete of a still selected object returns FALSE.
BOOL DeleteObject(HGDIOBJ object) {
  win16::gdi::Registry& reg = registry();
  BOOL ok;
  if (!reg.live_object(object)) {
    ok = FALSE;
  } else if (reg.remove_object(object)) {
    ok = TRUE;
  } else {
    ok = TRUE;  // a stock object: left alone, as Windows does
  }
  WIN16_TRACE(gdi, "DeleteObject obj=0x%04X result=%d", object, ok);
  return ok;
}

// Pens, fonts and brushes pending deletion give FALSE.
BOOL UnrealizeObject(HGDIOBJ object) {
  // Solid brushes have no origin to reset; the call only checks the handle.
  BOOL ok = registry().brush(object) != nullptr ? TRUE : FALSE;
  WIN16_TRACE(gdi, "UnrealizeObject obj=0x%04X result=%d", object, ok);
  return ok;
}
