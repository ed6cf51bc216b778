#pragma once

// The failures of the support library and of the programs built on it. Every class records the
// throwing function, file and line (throw with BOOST_THROW_EXCEPTION), and every throw goes
// through boost's cloning wrapper, so a handler can keep the exception with
// boost::current_exception and rethrow it with its exact type on another thread.
//
// No class carries a message of its own; a thrower that has more to say attaches it as a
// boost::error_info entry.
#include <exception>

#include <boost/exception/exception.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>
#include <boost/throw_exception.hpp>

namespace bramble {

class exception : public virtual boost::exception, public virtual std::exception {};

class runtime_error : public exception {};
class fatal_error : public runtime_error {};
class logic_error : public exception {};
class domain_error : public logic_error {};
class communication_failure : public exception {};
class sync_queue_disabled : public exception {};
class open_file_failure : public exception {};
class nonsupport_version : public exception {};
class defective_config : public exception {};
class convertible_version : public exception {};

// A failed system call: the error code and its category, what() being the category's text for
// the code. Not a bramble::exception; the throw wrapper adds boost::exception, so it carries
// function, file and line as the others do.
class system_error : public boost::system::system_error {
 public:
  system_error(int code, const boost::system::error_category& category) : boost::system::system_error(code, category) {}
};

}  // namespace bramble
