// objects.h - gdi's handle table: device contexts, brushes, pens and fonts.
//
// Handles are 16-bit numbers in 0x4000..0x7FFF, so they never meet the
// window manager's (windows 0x0100..0x3FFF, icons and cursors 0x8000 and up).
// Bits 12-13 carry the kind of object, bits 0-11 the slot:
//   0x4001..0x4FFF device contexts   0x5001..0x5FFF brushes
//   0x6001..0x6FFF pens              0x7001..0x7FFF fonts
// Slot 0 is never used. A freed handle number comes back only after many
// other objects of its kind have come and gone.
//
// Deleting a brush, pen or font that a context still has selected is
// deferred: DeleteObject succeeds, the handle is dead to every later call,
// and the object itself lives on until the last context lets it go.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "gdi/gdi_internal.h"
#include "gdi/surface.h"
#include "win16.h"

namespace win16::gdi {

enum class Kind : uint16_t { dc = 0, brush = 1, pen = 2, font = 3 };

inline constexpr HANDLE kHandleBase = 0x4000;
inline constexpr HANDLE kHandleLast = 0x7FFF;
inline constexpr int kSlotBits = 12;
inline constexpr int kSlotCount = 1 << kSlotBits;

inline HANDLE make_handle(Kind kind, int slot) {
  return static_cast<HANDLE>(kHandleBase | (static_cast<unsigned>(kind) << kSlotBits) |
                             static_cast<unsigned>(slot));
}
inline bool is_gdi_handle(HANDLE h) {
  return h >= kHandleBase && h <= kHandleLast;
}
inline Kind handle_kind(HANDLE h) {
  return static_cast<Kind>((h >> kSlotBits) & 3);
}
inline int handle_slot(HANDLE h) {
  return h & (kSlotCount - 1);
}

// Shared by brushes, pens and fonts: how many contexts hold the object, and
// whether DeleteObject has already been called on it.
struct ObjectLife {
  bool stock = false;
  bool delete_pending = false;
  int selections = 0;
};

struct Brush {
  ObjectLife life;
  bool hollow = false;  // the null brush paints nothing
  COLORREF color = 0;
};

struct Pen {
  ObjectLife life;
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct Font {
  ObjectLife life;  // only the system font exists for now
};

struct Dc {
  DcTarget target;
  std::unique_ptr<Surface> owned;  // memory contexts only
  COLORREF text_color = 0x000000;
  COLORREF bk_color = 0xFFFFFF;
  int bk_mode = OPAQUE;
  HBRUSH brush = 0;
  HPEN pen = 0;
  HFONT font = 0;
  POINT pos{0, 0};
  RECT damage{0, 0, 0, 0};  // surface pixels
  bool parked = false;      // let go, kept for reuse: no call reaches it

  // The last one-pixel straight lines drawn, with all that decides which
  // pixels they cover and in what colour (a face's dividers, drawn again
  // every second, are then looked up instead of worked out).
  struct DrawnLine {
    POINT from{0, 0}, to{0, 0};
    int style = -1, width = 0;
    COLORREF color = 0;
    const Surface* surface = nullptr;
    int surface_width = 0, surface_height = 0;
    POINT origin{0, 0};
    RECT clip{0, 0, 0, 0};
    RECT span{0, 0, 0, 0};  // its pixels, surface coordinates
    uint32_t pixel = 0;
    // The record of it standing on the surface (text_run.h's line marks).
    int record = -1;
    uint64_t serial = 0;
  };
  DrawnLine lines[2];
  unsigned next_line = 0;
};

// The slots for one kind of object. The table grows as objects are made;
// a freed slot is reused only after kReuseDelay later frees (or when the
// table is full), so a stale handle rarely names a new object.
template <typename T>
class Table {
 public:
  static constexpr size_t kReuseDelay = 64;

  Table() : m_slots(1) {}  // slot 0 is never used
  // Gives the slot the object went to, or -1 when the table is full.
  int add(T&& value) {
    int slot;
    if (!m_free.empty() && (m_free.size() > kReuseDelay || m_slots.size() >= kSlotCount)) {
      slot = m_free.front();
      m_free.pop_front();
    } else if (m_slots.size() < kSlotCount) {
      slot = static_cast<int>(m_slots.size());
      m_slots.emplace_back();
      m_count = m_slots.size();
    } else {
      return -1;
    }
    m_slots[slot].emplace(std::move(value));
    return slot;
  }
  T* get(int slot) {
    if (slot <= 0 || static_cast<size_t>(slot) >= m_count || !m_slots[slot]) return nullptr;
    return &*m_slots[slot];
  }
  void remove(int slot) {
    if (get(slot) == nullptr) return;
    m_slots[slot].reset();
    m_free.push_back(slot);
  }
  // How many slots hold an object for which pred is true.
  template <typename Pred>
  size_t count_if(Pred pred) const {
    size_t n = 0;
    for (const std::optional<T>& s : m_slots) n += s && pred(*s) ? 1 : 0;
    return n;
  }

 private:
  std::vector<std::optional<T>> m_slots;
  // m_slots.size(), kept: a handle is checked against it on every call, and
  // the vector would work it out by a division.
  size_t m_count = 1;
  std::deque<int> m_free;
};

// The stock objects' slots (fixed, made when the registry is).
inline constexpr int kStockBrushSlots = 6;  // WHITE_BRUSH .. NULL_BRUSH
inline constexpr int kStockPenSlots = 3;    // WHITE_PEN .. NULL_PEN

// How many objects of each kind the table holds (stock objects included).
struct ObjectTally {
  size_t dcs = 0;
  size_t parked_dcs = 0;  // kept for reuse
  size_t brushes = 0;
  size_t pens = 0;
  size_t fonts = 0;
};

class Registry {
 public:
  Registry();

  // Contexts in use; parked_dc() also gives those parked for reuse.
  Dc* dc(HDC h);
  Dc* parked_dc(HDC h);
  // Live objects only: nullptr for a deleted (even if still selected) handle.
  Brush* brush(HBRUSH h);
  Pen* pen(HPEN h);
  Font* font(HFONT h);
  // Also objects whose deletion waits for a context to let them go.
  Brush* selected_brush(HBRUSH h);
  Pen* selected_pen(HPEN h);

  HDC add_dc(Dc&& dc);
  HBRUSH add_brush(Brush&& b);
  HPEN add_pen(Pen&& p);
  void remove_dc(HDC h);

  HGDIOBJ stock(int index) const;
  HBRUSH stock_brush(int index) const { return make_handle(Kind::brush, 1 + index); }
  HPEN stock_pen(int index) const { return make_handle(Kind::pen, 1 + index - WHITE_PEN); }
  HFONT system_font() const { return make_handle(Kind::font, 1); }

  // Puts obj into dc (counting its selections); gives the object it replaces.
  HGDIOBJ select(Dc& dc, HGDIOBJ obj);
  // Lets go of obj once (a context dies or selects another); frees a
  // deferred deletion when nothing holds it any more.
  void release(HGDIOBJ obj);
  // DeleteObject's work: false for stock, unknown or context handles.
  bool remove_object(HGDIOBJ obj);
  bool live_object(HGDIOBJ obj);
  ObjectTally tally() const;

 private:
  ObjectLife* life_of(HGDIOBJ obj);
  void free_object(HGDIOBJ obj);

  Table<Dc> m_dcs;
  Table<Brush> m_brushes;
  Table<Pen> m_pens;
  Table<Font> m_fonts;
};

// The handles' lookups are inline: every drawing call makes one or two.
inline Dc* Registry::dc(HDC h) {
  Dc* d = parked_dc(h);
  return d != nullptr && !d->parked ? d : nullptr;
}

inline Dc* Registry::parked_dc(HDC h) {
  if (!is_gdi_handle(h) || handle_kind(h) != Kind::dc) return nullptr;
  return m_dcs.get(handle_slot(h));
}

inline Brush* Registry::selected_brush(HBRUSH h) {
  if (!is_gdi_handle(h) || handle_kind(h) != Kind::brush) return nullptr;
  return m_brushes.get(handle_slot(h));
}

inline Pen* Registry::selected_pen(HPEN h) {
  if (!is_gdi_handle(h) || handle_kind(h) != Kind::pen) return nullptr;
  return m_pens.get(handle_slot(h));
}

inline Registry& registry() {
  static Registry reg;
  return reg;
}

// The colour's RGB as a surface pixel (a palette flag in the high byte is ignored).
inline uint32_t to_pixel(COLORREF c) {
  return pixel_from_colorref(c & 0x00FFFFFF);
}

}  // namespace win16::gdi
