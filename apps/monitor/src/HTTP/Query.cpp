/*
 * Collects parameters in a command object and has the library turn them into query text: build,
 * ask for the length, then copy out.
 */
#include "HTTP/Query.h"

#include "HTTP/Errors.h"

namespace Watchpost::HTTP {

Query::Query() : mcmd_(std::make_shared<Mcmd>()) {}

Query& Query::Add(const std::string& name, const std::string& value) {
  HttpXmlCmdAddParam(Get(), name.c_str(), value.c_str());
  return *this;
}

std::string Query::ToString() const {
  if (!HttpXmlCmdBuildRequest(Get())) BOOST_THROW_EXCEPTION(SystemError(HttpXmlCmdGetError(Get())));
  const unsigned length = HttpXmlCmdGetRequestLength(Get());
  if (length == 0) return {};
  std::string text(length, '\0');
  unsigned read = 0;
  if (!HttpXmlCmdReadRequest(Get(), text.data(), length, &read))
    BOOST_THROW_EXCEPTION(SystemError(HttpXmlCmdGetError(Get())));
  // The buffer had the announced length; only the bytes really read are kept.
  text.resize(read);
  return text;
}

}  // namespace Watchpost::HTTP
