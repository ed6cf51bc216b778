#pragma once

// The port tool's in-house support: a handle holder with its closer, the full-path function, and
// profile readers that grow their buffers until the whole text fits.
#include <string>
#include <utility>
#include <vector>

#include "portwright_exceptions.h"

namespace Orrin {
namespace Memory {

// Closes a handle (an opaque pointer-sized value).
class deletor {
 public:
  virtual ~deletor() = default;
  virtual void close(void* handle) = 0;
  virtual deletor* clone() const = 0;
};

// The closer for a handle type and a close function answering an integer; what the function
// raises is swallowed.
template <typename Handle>
class deletor_impl : public deletor {
 public:
  using close_function = int (*)(Handle);
  explicit deletor_impl(close_function function) : function_(function) {}
  void close(void* handle) override {
    try {
      function_(static_cast<Handle>(handle));
    } catch (...) {
    }
  }
  deletor* clone() const override { return new deletor_impl(function_); }

 private:
  close_function function_;
};

// One handle and its closer. 0 and all bits set mean no handle.
class handle_holder {
 public:
  handle_holder() = default;
  ~handle_holder();
  handle_holder(const handle_holder&) = delete;
  handle_holder& operator=(const handle_holder&) = delete;

  template <typename Handle>
  void set(Handle handle, int (*close)(Handle)) {
    replace(static_cast<void*>(handle), new deletor_impl<Handle>(close));
  }
  void* get() const { return handle_; }

 private:
  void replace(void* handle, deletor* closer);
  void* handle_ = nullptr;
  deletor* deletor_ = nullptr;
};

}  // namespace Memory

// The full path of `path` (relative to the working folder) and its file name part. Raises
// Orrin::exception when the path cannot be made absolute.
std::pair<std::u16string, std::u16string> full_path(const std::u16string& path);

// The section names of a profile file, in file order, none empty.
std::vector<std::u16string> section_names(const std::u16string& file);

// A profile text, however long.
std::u16string profile_string(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                              const std::u16string& default_value);

}  // namespace Orrin
