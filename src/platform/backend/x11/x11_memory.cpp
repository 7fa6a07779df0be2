// x11_memory.cpp - giving back what a flood of events, or a large picture,
// left behind.
//
// Xlib keeps every event-queue entry it ever allocated on a free list of its
// own until the connection closes, and a flood of a million client messages
// grows that list (and the heap under it) by tens of megabytes for good.
// Once the queue is empty again the list is freed, as XCloseDisplay would
// free it, and the C library is asked to hand the pages back.
//
// A large picture leaves Xlib's scratch buffer (where XPutImage repacks the
// rows of a part of an image) and our own converted-pixel buffer at their
// largest; release_spare_memory() frees both, as the next picture that needs
// them makes them again.
//
// FIXME: a backlog the server kept while the process was stopped is still
// read whole in one go (Xlib reads until the socket is empty), so memory
// peaks for a moment before it comes back (see the note in x11_events.cpp).
#include <malloc.h>

#include "x11_backend.h"
#include "trace/trace.h"

// Last: the display's inside, whose min and max macros would break the
// standard headers.
#include <X11/Xlibint.h>

namespace win16::backend::x11 {

void X11Backend::release_event_memory() {
  XLockDisplay(m_dpy);
  size_t freed = 0;
  while (_XSQEvent* entry = m_dpy->qfree) {
    m_dpy->qfree = entry->next;
    Xfree(entry);
    ++freed;
  }
  XUnlockDisplay(m_dpy);
  malloc_trim(0);
  WIN16_TRACE(backend, "x11 %zu spare event entries freed after %lu events", freed,
              m_events_since_idle);
}

size_t X11Backend::spare_memory() const {
  if (m_dpy == nullptr) return 0;
  return m_dpy->scratch_length + m_image.capacity() * sizeof(uint32_t);
}

void X11Backend::release_spare_memory() {
  if (m_dpy == nullptr) return;
  XLockDisplay(m_dpy);
  unsigned long scratch = m_dpy->scratch_length;
  if (m_dpy->scratch_buffer != nullptr) Xfree(m_dpy->scratch_buffer);
  m_dpy->scratch_buffer = nullptr;
  m_dpy->scratch_length = 0;
  XUnlockDisplay(m_dpy);
  size_t image = m_image.capacity() * sizeof(uint32_t);
  std::vector<uint32_t>().swap(m_image);
  WIN16_TRACE(backend, "x11 spare buffers freed: scratch %lu bytes, image %zu bytes", scratch,
              image);
}

}  // namespace win16::backend::x11
