#include "exceptions.h"

#include <boost/format.hpp>

namespace qelcodec {

namespace {

std::string Describe(const std::string& message, const std::string& module, unsigned line) {
  return (boost::format("%s(%u):qelcodec exception:%s") % module % line % message).str();
}

}  // namespace

Exception::Exception(const std::string& message, const std::string& module, unsigned line)
    : std::domain_error(Describe(message, module, line)), message_(message), module_(module), line_(line) {}

}  // namespace qelcodec
