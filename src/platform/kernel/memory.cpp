// memory.cpp - local memory (LocalAlloc, LocalFree), the free-memory
// figures (GlobalCompact, GetFreeSpace) and their totals (GlobalMemoryStatus),
// which come from /proc/meminfo.
//
// The clock asks for the figures every few seconds, so a reading is one
// open, read and close into a stack buffer.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "kernel/moment.h"
#include "kernel_internal.h"
#include "win16.h"

namespace win16::kernel {

namespace {

constexpr const char* kProcMeminfo = "/proc/meminfo";

std::string& meminfo_path() {
  static std::string path;  // empty: the real one
  return path;
}

uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                      : a + b;
}

// "  123456 kB" -> bytes. Values are in kB, as the kernel writes them.
bool parse_kib(std::string_view value, uint64_t* bytes) {
  // The kernel pads the figures with blanks to a column: looked at 8 at a
  // time, as a word that is all blanks or has its first other byte lowest.
  size_t i = 0;
  for (uint64_t w; i + 8 <= value.size(); i += 8) {
    std::memcpy(&w, value.data() + i, sizeof w);
    if (const uint64_t other = w ^ 0x2020202020202020ull; other != 0) {
      i += static_cast<size_t>(__builtin_ctzll(other)) / 8;
      break;
    }
  }
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  if (i == value.size() || value[i] < '0' || value[i] > '9') return false;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t kib = 0;
  // A figure of up to eight digits, as most are, read as one word: its
  // digits are the bytes before the first byte that is not one, moved to
  // the top of the word, and their value is gathered in three steps (pairs,
  // fours, eight).
  if (i + 8 <= value.size()) {
    uint64_t w;
    std::memcpy(&w, value.data() + i, sizeof w);
    const uint64_t d = w - 0x3030303030303030ull;  // borrows only reach bytes past a non-digit
    const uint64_t other = (d | (d + 0x7676767676767676ull)) & 0x8080808080808080ull;
    const int digits = other == 0 ? 8 : __builtin_ctzll(other) / 8;
    if (digits < 8 || value.size() == i + 8 || value[i + 8] < '0' || value[i + 8] > '9') {
      uint64_t v = d << (8 * (8 - digits));  // digits == 0 does not get here: checked above
      v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
      v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
      v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
      *bytes = v * 1024;
      return true;
    }
  }
  // Up to 19 digits cannot overflow; only a longer figure is checked digit
  // by digit (and saturates).
  const size_t sure = std::min(value.size(), i + 19);
  for (; i < sure && value[i] >= '0' && value[i] <= '9'; ++i)
    kib = kib * 10 + static_cast<unsigned>(value[i] - '0');
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    unsigned digit = static_cast<unsigned>(value[i] - '0');
    kib = kib > (kMax - digit) / 10 ? kMax : kib * 10 + digit;
  }
  *bytes = kib > kMax / 1024 ? kMax : kib * 1024;
  return true;
}

// Eight characters as the word they make in memory (little-endian).
constexpr uint64_t word8(const char (&text)[9]) {
  uint64_t w = 0;
  for (int i = 7; i >= 0; --i) w = w << 8 | static_cast<uint8_t>(text[i]);
  return w;
}

// Where the line that starts at p ends: its newline, or end. Lines are a
// few dozen bytes: looked for 16 at a time, without a call.
const char* line_end(const char* p, const char* end) {
#ifdef __SSE2__
  const __m128i newline = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    const int hits = _mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), newline));
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
  }
#endif
  const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
  return nl != nullptr ? static_cast<const char*>(nl) : end;
}

// The start of the first line from p on (p starts a line) whose first byte
// is c, or end: a pair of a newline and c looked for 16 at a time.
const char* next_line_with(const char* p, const char* end, char c) {
  if (p >= end || *p == c) return p;
#ifdef __SSE2__
  const __m128i newline = _mm_set1_epi8('\n'), wanted = _mm_set1_epi8(c);
  for (; end - p >= 17; p += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const int hits = _mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(here, newline), _mm_cmpeq_epi8(next, wanted)));
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits)) + 1;
  }
#endif
  for (; end - p >= 2; ++p)
    if (p[0] == '\n' && p[1] == c) return p + 1;
  return end;
}

}  // namespace

MemInfo parse_meminfo(std::string_view text) {
  struct Field {
    std::string_view key;  // with its colon
    uint64_t value = 0;
    bool seen = false;
  };
  Field fields[] = {{"MemAvailable:"}, {"MemFree:"},  {"Buffers:"},  {"Cached:"},
                    {"SwapFree:"},     {"MemTotal:"}, {"SwapTotal:"}};
  // Read every few seconds: a line is told by its first eight bytes, read as
  // one word, and then the rest of its key; only the lines that count have
  // their figure read.
  const auto field_of = [&fields](const char* line, size_t n) -> Field* {
    if (n < 8) return nullptr;
    uint64_t head;
    std::memcpy(&head, line, sizeof head);
    int i;
    switch (head) {
      case word8("MemAvail"): i = 0; break;
      case word8("MemFree:"): i = 1; break;
      case word8("Buffers:"): i = 2; break;
      case word8("SwapFree"): i = 4; break;
      case word8("MemTotal"): i = 5; break;
      case word8("SwapTota"): i = 6; break;
      default:
        if ((head & 0x00FFFFFFFFFFFFFFull) != word8("Cached:\0")) return nullptr;
        i = 3;
    }
    const std::string_view key = fields[i].key;
    if (n <= key.size()) return nullptr;
    for (size_t k = 8; k < key.size(); ++k)
      if (line[k] != key[k]) return nullptr;
    return &fields[i];
  };
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* eol = line_end(p, end);
    const size_t n = static_cast<size_t>(eol - p);
    Field* f = field_of(p, n);  // nullptr for a line shorter than any key
    // Free, buffers and cached only count without MemAvailable, which comes before the last two.
    if (f != nullptr && !f->seen && !((f == &fields[2] || f == &fields[3]) && fields[0].seen))
      f->seen = parse_kib(std::string_view(p + f->key.size(), n - f->key.size()), &f->value);
    p = eol + 1;
    // The figures that matter are there: the rest of the file can't change them.
    if (fields[0].seen && fields[4].seen && fields[5].seen && fields[6].seen) break;
    // Only the swap figures wanted: the lines between are passed over.
    if (fields[0].seen && fields[5].seen) p = next_line_with(p, end, 'S');
  }
  auto& [available, memfree, buffers, cached, swapfree, memtotal, swaptotal] = fields;
  MemInfo info;
  info.ok = true;
  info.available = available.seen
                       ? available.value
                       : saturating_add(saturating_add(memfree.value, buffers.value), cached.value);
  info.swap_free = swapfree.value;
  info.total = memtotal.value;
  info.swap_total = swaptotal.value;
  return info;
}

namespace {

// The moment the process is in: each start and end of a message's handling
// begins a new one; `depth` > 0 while one is handled.
struct Moments {
  unsigned depth = 0;
  uint64_t now = 1;
  uint64_t read_at = 0;  // the moment `reading` was taken in; 0: none
  MemInfo reading;
};
Moments g_moments;

MemInfo read_meminfo_file() {
  const std::string& chosen = meminfo_path();
  const char* path = chosen.empty() ? kProcMeminfo : chosen.c_str();
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buf[8192];
  size_t used = 0;
  while (used < sizeof buf) {
    ssize_t n = read(fd, buf + used, sizeof buf - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  close(fd);
  std::string_view text(buf, used);
  // A file larger than the buffer: drop the line that was cut short.
  if (used == sizeof buf) {
    size_t eol = text.rfind('\n');
    text = text.substr(0, eol == std::string_view::npos ? 0 : eol + 1);
  }
  return parse_meminfo(text);
}

}  // namespace

MemInfo read_meminfo() {
  Moments& m = g_moments;
  if (m.depth == 0) return read_meminfo_file();
  if (m.read_at != m.now) {
    m.reading = read_meminfo_file();
    m.read_at = m.now;
  }
  return m.reading;
}

void begin_moment() {
  ++g_moments.depth;
  ++g_moments.now;
}

void end_moment() {
  if (g_moments.depth > 0) --g_moments.depth;
  ++g_moments.now;
}

void set_meminfo_file(const std::string& path) {
  meminfo_path() = path;
  g_moments.read_at = 0;
}

}  // namespace win16::kernel

// As in a fixed local heap, the handle is the pointer itself.
HLOCAL LocalAlloc(UINT uFlags, UINT uBytes) {
  size_t size = uBytes == 0 ? 1 : uBytes;
  return (uFlags & LMEM_ZEROINIT) != 0 ? std::calloc(1, size) : std::malloc(size);
}

HLOCAL LocalFree(HLOCAL hMem) {
  std::free(hMem);
  return nullptr;  // as Windows does: NULL means freed
}

// The largest free block: what the system could hand out without swapping.
QWORD GlobalCompact(DWORD dwMinFree) {
  (void)dwMinFree;
  return win16::kernel::read_meminfo().available;
}

QWORD GetFreeSpace(UINT fuFlags) {
  win16::kernel::MemInfo info = win16::kernel::read_meminfo();
  if ((fuFlags & GMEM_NOT_BANKED) != 0) return info.available;
  return win16::kernel::saturating_add(info.available, info.swap_free);
}

namespace win16::kernel {
namespace {

// The address space the process may use: its limit, else the user half of
// x86-64's 48-bit space; and how much of it is mapped now.
void address_space(QWORD* total, QWORD* used) {
  rlimit limit{};
  *total = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
               ? static_cast<QWORD>(limit.rlim_cur)
               : QWORD{1} << 47;
  *used = 0;
  char text[128];
  int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return;
  text[n] = '\0';
  *used = std::strtoull(text, nullptr, 10) * static_cast<QWORD>(sysconf(_SC_PAGESIZE));
}

}  // namespace
}  // namespace win16::kernel

// The totals are never below the free figures, even from a file that lacks them.
void GlobalMemoryStatus(MEMORYSTATUS* lpBuffer) {
  namespace k = win16::kernel;
  if (lpBuffer == nullptr) return;
  k::MemInfo info = k::read_meminfo();
  MEMORYSTATUS& m = *lpBuffer;
  m.dwLength = sizeof(MEMORYSTATUS);
  m.dwTotalPhys = std::max(info.total, info.available);
  m.dwAvailPhys = info.available;
  m.dwTotalPageFile = k::saturating_add(m.dwTotalPhys, std::max(info.swap_total, info.swap_free));
  m.dwAvailPageFile = k::saturating_add(info.available, info.swap_free);
  m.dwMemoryLoad =
      m.dwTotalPhys == 0
          ? 0
          : static_cast<DWORD>(100.0 * static_cast<double>(m.dwTotalPhys - m.dwAvailPhys) /
                               static_cast<double>(m.dwTotalPhys));
  QWORD used = 0;
  k::address_space(&m.dwTotalVirtual, &used);
  m.dwAvailVirtual = m.dwTotalVirtual > used ? m.dwTotalVirtual - used : 0;
}
