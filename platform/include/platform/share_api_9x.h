#pragma once

// The network share functions of the 9x family's "Svrapi.dll" (Svrapi.so) over the same share
// table as Netapi32 (platform/share_api.h): level 50 only, ANSI texts, into the caller's buffer.
// A share whose name does not fit the record's 12 characters is not listed. Their names are
// Netapi32's, so the entry types are spelled out here rather than taken from declarations.
#include <cstddef>

#include "platform/share_table.h"

inline constexpr NET_API_STATUS NERR_BufTooSmall = 2123;
inline constexpr std::size_t LM20_NNLEN = 12;
inline constexpr std::size_t SHPWLEN = 8;

struct share_info_50 {
  char shi50_netname[LM20_NNLEN + 1];
  unsigned char shi50_type;
  unsigned short shi50_flags;
  char* shi50_remark;
  char* shi50_path;
  char shi50_rw_password[SHPWLEN + 1];
  char shi50_ro_password[SHPWLEN + 1];
};
// 42 bytes in the 32-bit builds of the 9x family; callers size buffers by sizeof.
static_assert(sizeof(share_info_50) == 56);

// NetShareEnum(server, level, buffer, buffer size, entries read, entries available): as many
// records as fit (their texts after them); ERROR_MORE_DATA when some did not.
using PFN_NetShareEnum50 = NET_API_STATUS (*)(const char* server, short level, char* buffer, unsigned short size,
                                              unsigned short* entriesRead, unsigned short* totalAvailable);
// NetShareGetInfo(server, share, level, buffer, buffer size, bytes needed): NERR_BufTooSmall with
// the size needed when the buffer is short, NERR_NetNameNotFound without such a share.
using PFN_NetShareGetInfo50 = NET_API_STATUS (*)(const char* server, const char* netName, short level, char* buffer,
                                                 unsigned short size, unsigned short* totalAvailable);
