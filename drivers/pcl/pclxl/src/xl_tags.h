/*
 * Gives the one-byte tags that the stream's writers put before each value, array, attribute id or
 * embedded data length, so that a PCL XL reader knows the type and size of what follows.
 */
#pragma once

// The data type tags of the elements the encoder writes.
#include "platform/types.h"

namespace kodoxl {

inline constexpr BYTE kTagUByte = 0xC0;
inline constexpr BYTE kTagUInt16 = 0xC1;
inline constexpr BYTE kTagUInt32 = 0xC2;
inline constexpr BYTE kTagSInt16 = 0xC3;
inline constexpr BYTE kTagReal32 = 0xC5;
inline constexpr BYTE kTagUByteArray = 0xC8;
inline constexpr BYTE kTagUInt16Array = 0xC9;
inline constexpr BYTE kTagSInt16Array = 0xCB;
inline constexpr BYTE kTagUInt16XY = 0xD1;
inline constexpr BYTE kTagSInt16XY = 0xD3;
inline constexpr BYTE kTagReal32XY = 0xD5;
inline constexpr BYTE kTagSInt16Box = 0xE3;
inline constexpr BYTE kTagAttribute = 0xF8;
inline constexpr BYTE kTagDataLength = 0xFA;

}  // namespace kodoxl
