// shared_library.h - a C library opened by its soname when first needed and
// its calls bound one by one.
//
// FreeType, fontconfig (both here in gdi) and libcmark (help) are opened at
// run time, so that a start which needs none of them maps none of them. The
// library stays loaded for the life of the process, also once the
// SharedLibrary that opened it is gone; its error text says what is missing
// and which package provides the library.
#pragma once

#include <string>

namespace win16::gdi {

class SharedLibrary {
 public:
  // Opens the library (dlopen); package is the Debian package it comes in.
  SharedLibrary(const char* soname, const char* package);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Looks the call up into *fn. Once a call is missing (or the library is),
  // later binds do nothing and the error names the first one missing.
  template <typename F>
  bool bind(const char* name, F* fn) {
    *fn = reinterpret_cast<F>(lookup(name));
    return *fn != nullptr;
  }

  // True while the library is open and every call asked for was found.
  bool ok() const { return m_error.empty(); }
  // Why not ("" while ok()).
  const std::string& error() const { return m_error; }
  // The path of the file loaded ("" if unknown or not loaded).
  std::string file() const;

 private:
  void* lookup(const char* name);
  std::string from_package() const;

  std::string m_soname;
  std::string m_package;
  void* m_handle = nullptr;
  void* m_first_call = nullptr;  // the first call bound, for dladdr
  std::string m_error;
};

// The calls of one library, bound by bind(lib, &calls) when first asked
// for and kept for the life of the process; nullptr when the library or a
// call is missing, with the reason in *why. Each Calls type holds the calls
// of one library: later questions get the first answer whatever they name.
template <typename Calls>
const Calls* bound_calls(const char* soname, const char* package,
                         void (*bind)(SharedLibrary&, Calls*), std::string* why) {
  struct Loaded {
    Calls calls;
    std::string error;
  };
  static const Loaded loaded = [&] {
    Loaded l;
    SharedLibrary lib(soname, package);
    bind(lib, &l.calls);
    l.error = lib.error();
    return l;
  }();
  if (!loaded.error.empty() && why != nullptr) *why = loaded.error;
  return loaded.error.empty() ? &loaded.calls : nullptr;
}

}  // namespace win16::gdi
