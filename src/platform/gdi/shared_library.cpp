// shared_library.cpp - dlopen, dlsym and dladdr behind SharedLibrary
// (shared_library.h). The handle is never closed: the calls bound from it
// are kept for the life of the process.
#include "shared_library.h"

#include <dlfcn.h>

namespace win16::gdi {

SharedLibrary::SharedLibrary(const char* soname, const char* package)
    : m_soname(soname), m_package(package) {
  m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (m_handle == nullptr) {
    const char* why = dlerror();
    m_error = (why != nullptr ? std::string(why) : "cannot load " + m_soname) + from_package();
  }
}

void* SharedLibrary::lookup(const char* name) {
  if (!ok()) return nullptr;
  void* call = dlsym(m_handle, name);
  if (call == nullptr) {
    m_error = m_soname + " lacks the call " + name + from_package();
    return nullptr;
  }
  if (m_first_call == nullptr) m_first_call = call;
  return call;
}

std::string SharedLibrary::file() const {
  Dl_info info{};
  if (m_first_call == nullptr || dladdr(m_first_call, &info) == 0 || info.dli_fname == nullptr)
    return "";
  return info.dli_fname;
}

std::string SharedLibrary::from_package() const {
  return " (the package " + m_package + " provides " + m_soname + ")";
}

}  // namespace win16::gdi
