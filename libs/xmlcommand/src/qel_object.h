#pragma once

// The common base of the library's objects: each knows its run-time class name, and one release
// function destroys any of them through the virtual destructor.

class QelObject {
 public:
  QelObject() = default;
  QelObject(const QelObject&) = delete;
  QelObject& operator=(const QelObject&) = delete;
  virtual ~QelObject() = default;

  virtual const char* GetRuntimeClassName() const = 0;
  // The 32-bit count kept at the same place of every object that has one: a node's child count,
  // a connection's announced content length. Slots 23 and 49 of the table read it.
  virtual int GetCountField() const { return 0; }
};
