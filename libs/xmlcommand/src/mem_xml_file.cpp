/*
 * Reads stop at the end of the data, where the count is 0.
 */
#include "mem_xml_file.h"

#include <algorithm>
#include <cstring>

std::size_t CMemXmlFile::Read(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, Remaining());
  if (count != 0) std::memcpy(buffer, data_.data() + position_, count);
  position_ += count;
  return count;
}
