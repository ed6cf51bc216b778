#pragma once

// The frame of every export: a library that did not start refuses work, a NULL handle gives the
// documented result, and no exception leaves the library.
#include <new>

#include "http_xml_app.h"
#include "platform/error.h"
#include "qel_cmd.h"
#include "qel_net.h"
#include "xml_node.h"
#include "xwire_error.h"

inline constexpr DWORD kErrorDllInitFailed = 1114;  // ERROR_DLL_INIT_FAILED

inline bool LibraryStarted() {
  if (TheApp().IsStarted()) return true;
  SetLastError(kErrorDllInitFailed);
  return false;
}

// Handles are the objects' QelObject addresses; the kind is checked before use.
template <class T>
T* ObjectOf(void* handle) {
  return handle ? dynamic_cast<T*>(static_cast<QelObject*>(handle)) : nullptr;
}

template <class T>
void* HandleOf(T* object) {
  return object ? static_cast<void*>(static_cast<QelObject*>(object)) : nullptr;
}

// Runs `body` for a live object; `failed` is the result for a NULL handle, an unstarted library
// or a failure, which is recorded in the object (14 memory, 13 anything else).
template <class T, class R, class Body>
R Guarded(void* handle, R failed, Body&& body) {
  if (!LibraryStarted()) return failed;
  T* object = ObjectOf<T>(handle);
  if (!object) return failed;
  try {
    return body(*object);
  } catch (const std::bad_alloc&) {
    if constexpr (requires { object->SetError(0); }) object->SetError(xwire::kErrorOutOfMemory);
  } catch (...) {
    if constexpr (requires { object->SetError(0); }) object->SetError(xwire::kErrorOther);
  }
  return failed;
}

template <class T, class Body>
void GuardedVoid(void* handle, Body&& body) {
  Guarded<T>(handle, 0, [&](T& object) {
    body(object);
    return 0;
  });
}
