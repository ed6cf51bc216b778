#include "HTTP/Mcmd.h"

#include "HTTP/TagNames.h"
#include "System/SystemError.h"

namespace Watchpost::HTTP {

Mcmd::Mcmd() : handle_(HttpXmlCmdCreate(TagNames())) {
  if (!handle_) BOOST_THROW_EXCEPTION(Watchpost::SystemError());
}

Mcmd::~Mcmd() { HttpXmlCmdRelease(handle_); }

}  // namespace Watchpost::HTTP
