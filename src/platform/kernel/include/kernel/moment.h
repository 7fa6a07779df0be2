// moment.h - the handling of one message as one moment.
//
// The memory figures a window reads while it handles one message (free
// memory, then free memory with swap) come from one reading of the system's
// figures, as they would from one look at a heap that nothing else changes
// meanwhile. The message loop marks where each handling starts and ends;
// outside a handling every call reads afresh.
#pragma once

namespace win16::kernel {

// A message's handling starts (it may start inside another's: a modal loop)
// or ends; either way, what comes next is a new moment.
void begin_moment();
void end_moment();

// RAII for a handling.
class Moment {
 public:
  Moment() { begin_moment(); }
  ~Moment() { end_moment(); }
  Moment(const Moment&) = delete;
  Moment& operator=(const Moment&) = delete;
};

}  // namespace win16::kernel
