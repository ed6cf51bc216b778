#pragma once

// Value semantics for a class that keeps its data in a hidden implementation record:
//
//   class Entry { ... struct Impl; bramble::cloner<Impl> impl_; };
//   Entry::Entry() : impl_(new Impl) {}   // in the source file, where Impl is complete
//
// Copying the holder copies the record, assigning replaces it with a copy, destroying it destroys
// the record; the owning class writes none of this, and its header needs only the declaration of
// the record. The copy and destroy operations are bound where the holder is made from a new
// record, so they work where the record's type is incomplete.
#include <type_traits>

namespace bramble {

template <class T>
class cloner {
 public:
  cloner() = default;

  // Takes ownership of `record` (may be null).
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  explicit cloner(U* record) : object_(record), operations_(record ? &operations_for<U>::instance : nullptr) {}

  cloner(const cloner& other)
      : object_(other.operations_ ? other.operations_->clone(other.object_) : nullptr),
        operations_(other.operations_) {}

  // Clones before it destroys, so assigning a holder to itself keeps its record, and a failed
  // clone leaves this holder as it was.
  cloner& operator=(const cloner& other) {
    T* copy = other.operations_ ? other.operations_->clone(other.object_) : nullptr;
    const operations* copy_operations = other.operations_;
    if (operations_) operations_->destroy(object_);
    object_ = copy;
    operations_ = copy_operations;
    return *this;
  }

  ~cloner() {
    if (operations_) operations_->destroy(object_);
  }

  T* get() const { return object_; }
  T& operator*() const { return *object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  struct operations {
    virtual T* clone(const T* record) const = 0;
    virtual void destroy(T* record) const = 0;

   protected:
    ~operations() = default;
  };

  // Stateless, so one instance per record type serves every holder.
  template <class U>
  struct operations_for final : operations {
    T* clone(const T* record) const override { return record ? new U(static_cast<const U&>(*record)) : nullptr; }
    void destroy(T* record) const override { delete static_cast<U*>(record); }
    static const operations_for instance;
  };

  T* object_ = nullptr;
  const operations* operations_ = nullptr;
};

template <class T>
template <class U>
const typename cloner<T>::template operations_for<U> cloner<T>::operations_for<U>::instance{};

}  // namespace bramble
