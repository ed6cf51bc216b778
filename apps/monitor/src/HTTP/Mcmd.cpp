/*
 * Makes the library's command object with the element-name table, and throws if that fails.
 */
#include "HTTP/Mcmd.h"

#include "HTTP/TagNames.h"
#include "System/SystemError.h"

namespace Watchpost::HTTP {

Mcmd::Mcmd() : command_(xwire::CreateXmlCommand(xwire::LinkedXmlApi(), TagNames())) {
  if (!command_) BOOST_THROW_EXCEPTION(Watchpost::SystemError());
}

}  // namespace Watchpost::HTTP
