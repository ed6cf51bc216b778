#pragma once

// MD5 digest (RFC 1321) through libcrypto.
#include <array>
#include <cstddef>
#include <string>

#include "platform/types.h"

namespace qelcodec {

using MD5Digest = std::array<BYTE, 16>;

// The digest of `length` bytes (none for an empty input). A failing step raises its
// qelcodec::MD5Exception subclass, reported from `module`; lack of memory raises std::bad_alloc.
MD5Digest ComputeMD5(const void* data, std::size_t length, const std::string& module);

}  // namespace qelcodec
