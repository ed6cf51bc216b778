#pragma once

// The frame of every export: a library that did not start refuses work, a NULL handle gives the
// documented result, and no exception leaves the library (the platform's export guard).
#include <new>

#include "http_xml_app.h"
#include "platform/error.h"
#include "platform/export_guard.h"
#include "qel_cmd.h"
#include "qel_net.h"
#include "xml_node.h"
#include "xwire_error.h"

inline bool LibraryStarted() {
  if (TheApp().IsStarted()) return true;
  SetLastError(ERROR_DLL_INIT_FAILED);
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

// The object's error number for what escaped an export: 14 memory, 13 anything else.
inline int ErrorOfFailure() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return xwire::kErrorOutOfMemory;
  } catch (...) {
    return xwire::kErrorOther;
  }
}

// Runs `body` for a live object; `failed` is the result for a NULL handle, an unstarted library
// or a failure, which is recorded in the object.
template <class T, class R, class Body>
R Guarded(void* handle, R failed, Body&& body) {
  if (!LibraryStarted()) return failed;
  T* object = ObjectOf<T>(handle);
  if (!object) return failed;
  return platform::GuardExport([&] { return body(*object); },
                               [&]() noexcept {
                                 if constexpr (requires { object->SetError(0); }) object->SetError(ErrorOfFailure());
                                 return failed;
                               });
}

template <class T, class Body>
void GuardedVoid(void* handle, Body&& body) {
  Guarded<T>(handle, 0, [&](T& object) {
    body(object);
    return 0;
  });
}
