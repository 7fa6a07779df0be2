// trace.cpp - channel mask, output and the test sink.
#include "trace/trace.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace win16::trace {

// One bit per channel. init_from_environment() and set_sink() are the writers here, and line() and
// printf() test it through on() before they do any work.
unsigned g_mask = 0;

namespace {

struct Output {
  std::FILE* file = nullptr;  // nullptr: standard error
  Sink sink;
  bool initialised = false;
};

// A function-local static is built on first use, so code that traces while other static objects
// are still being built finds a ready Output.
Output& output() {
  static Output out;
  return out;
}

// "msg,gdi" sets two bits. Words match exactly and unknown ones are ignored, so in "msg, gdi" the
// second word, with its space, sets nothing.
unsigned parse_mask(const char* channels) {
  if (channels == nullptr) return 0;
  unsigned mask = 0;
  std::string_view rest(channels);
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view word = rest.substr(0, comma);
    if (word == "all" || word == "1") mask = ~0u;
    for (Channel c :
         {Channel::msg, Channel::gdi, Channel::profile, Channel::exec, Channel::backend,
          Channel::help})
      if (word == channel_name(c)) mask |= static_cast<unsigned>(c);
    // The last word has to leave here: npos + 1 wraps to 0, which would remove nothing and repeat
    // the same word forever.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return mask;
}

// The trace file's name with each "%p" replaced by our pid, so that the
// processes of one program (clones, say) can each write a file of their own.
std::string file_name(std::string_view pattern) {
  std::string name;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // substr() clips at the end, so a lone final '%' is copied as it is. With pid 412, "t%p.log"
    // becomes "t412.log".
    if (pattern.substr(i, 2) == "%p") {
      name += std::to_string(getpid());
      ++i;
    } else {
      name += pattern[i];
    }
  }
  return name;
}

}  // namespace

const char* channel_name(Channel c) {
  switch (c) {
    case Channel::msg: return "msg";
    case Channel::gdi: return "gdi";
    case Channel::profile: return "profile";
    case Channel::exec: return "exec";
    case Channel::backend: return "backend";
    case Channel::help: return "help";
  }
  return "?";
}

void init_from_environment() {
  Output& out = output();
  out.initialised = true;
  // An installed sink keeps its own mask, and the environment is not read.
  if (out.sink) return;
  g_mask = parse_mask(std::getenv("WIN16_TRACE"));
  if (out.file != nullptr) {
    std::fclose(out.file);
    out.file = nullptr;
  }
  const char* path = std::getenv("WIN16_TRACE_FILE");
  if (g_mask != 0 && path != nullptr && *path != '\0') {
    out.file = std::fopen(file_name(path).c_str(), "ae");  // not handed to programs we start
    // If the open failed, file stays null and line() writes to standard error. Line buffering
    // hands over each line as it ends, so little is lost if the process dies.
    if (out.file != nullptr) setvbuf(out.file, nullptr, _IOLBF, 0);
  }
}

void line(Channel c, std::string_view text) {
  Output& out = output();
  if (!on(c)) return;
  if (out.sink) {
    out.sink(c, text);
    return;
  }
  std::FILE* f = out.file != nullptr ? out.file : stderr;
  // The view need not end in a NUL, so the precision bounds what is read.
  std::fprintf(f, "%s %.*s\n", channel_name(c), static_cast<int>(text.size()), text.data());
}

void printf(Channel c, const char* fmt, ...) {
  if (!on(c)) return;
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  // vsnprintf() returns the length it wanted, not what it wrote: for 1500 characters, only the
  // 1023 in the buffer are passed on.
  line(c, std::string_view(buf, static_cast<size_t>(n) < sizeof buf ? n : sizeof buf - 1));
}

// A negative count means s ends at its NUL. Otherwise exactly count bytes are read, and a zero
// byte among them shows as \x00. A null s gives an empty pair of quotes.
std::string quote(const char* s, int count) {
  std::string q = "\"";
  if (s != nullptr) {
    size_t n = count < 0 ? std::strlen(s) : static_cast<size_t>(count);
    for (size_t i = 0; i < n; ++i) {
      // Without the unsigned step, a byte such as 0xE9 could turn negative and print as a long run
      // of F digits.
      unsigned char ch = static_cast<unsigned char>(s[i]);
      if (ch == '"' || ch == '\\') {
        q += '\\';
        q += static_cast<char>(ch);
      } else if (ch >= 0x20 && ch < 0x7F) {
        q += static_cast<char>(ch);
      } else {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", ch);
        q += hex;
      }
    }
  }
  q += '"';
  return q;
}

void set_sink(Sink sink, unsigned mask) {
  Output& out = output();
  out.sink = std::move(sink);
  if (out.sink) {
    g_mask = mask;
  } else {
    // The sink is already empty here, so the call does not return early. It sets the mask from the
    // environment, and the mask argument goes unused.
    init_from_environment();
  }
}

}  // namespace win16::trace
