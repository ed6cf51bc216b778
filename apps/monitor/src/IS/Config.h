#pragma once

// The time-outs of the information server's requests: eleven records, one per kind of request,
// and the process-wide configuration the shell installs at start-up before any request.
#include <cstddef>

#include "HTTP/Net.h"
#include "bramble/cloner.h"

namespace Watchpost::IS {

class Config {
 public:
  // The records in their fixed order.
  enum Record : std::size_t {
    HTTP = 0,  // the feed fetch
    GET_MACHINE_SETTINGS,
    GET_USER_INFO,
    GET_USER_LIST,
    DOWNLOAD_IMAGE,  // document download and preview
    GET_IMAGE,       // read by no request
    PRINT,
    GET_THUMBNAIL,
    SUBSCRIBE,
    UNSUBSCRIBE,
    DELETE,
    kRecordCount
  };

  // Every record zero.
  Config();

  Watchpost::HTTP::Timeout& operator[](Record record);
  const Watchpost::HTTP::Timeout& operator[](Record record) const;

 private:
  struct Pimpl;
  bramble::cloner<Pimpl> pimpl_;
};

// Installs a copy of `config` as the current configuration.
void SetConfig(const Config& config);
// The current configuration; std::logic_error before the first SetConfig.
const Config& GetConfig();

}  // namespace Watchpost::IS
