#pragma once

// sti: the Still Image stand-in. A device is a key under HKLM
// "SYSTEM\CurrentControlSet\Control\Class\<internal name>" with the values "DriverDesc" (its
// description), "MatchingDeviceId" (the USB id text, "usb\vid_xxxx&pid_yyyy") and "Channel" (the
// path of the device's socket, see platform/sti_channel.h). StiCreateInstanceW makes the Still
// Image object; it lists the devices and opens one by its internal name; an open device talks to
// the device over its channel: lock, unlock, escape, raw write and raw read.
//
// The objects count their references (AddRef, Release) and go with the last Release. Results are
// HRESULTs; a call on a device whose channel broke fails with STIERR_DEVICE_NOTREADY and the device
// must be opened again. Every wait for the device is bounded: the lock by its time-out, the other
// calls by kStiAnswerTimeoutMs.
#include <string>
#include <string_view>

#include "platform/device_class.h"
#include "platform/error.h"
#include "platform/export.h"
#include "platform/registry_key.h"
#include "platform/types.h"

inline constexpr HRESULT STIERR_DEVICE_LOCKED = HRESULT_FROM_WIN32(33);         // ERROR_LOCK_VIOLATION
inline constexpr HRESULT STIERR_DEVICE_NOTREADY = HRESULT_FROM_WIN32(21);       // ERROR_NOT_READY
inline constexpr HRESULT STIERR_INVALID_DEVICE_NAME = HRESULT_FROM_WIN32(123);  // ERROR_INVALID_NAME
inline constexpr HRESULT STIERR_NEEDS_LOCK = HRESULT_FROM_WIN32(158);           // ERROR_NOT_LOCKED
inline constexpr HRESULT STIERR_OLD_VERSION = HRESULT_FROM_WIN32(1150);         // ERROR_OLD_WIN_VERSION

inline constexpr DWORD STI_VERSION_REAL = 0x00000002;
inline constexpr DWORD STI_VERSION_FLAG_UNICODE = 0x01000000;
inline constexpr DWORD STI_VERSION = STI_VERSION_REAL | STI_VERSION_FLAG_UNICODE;

inline constexpr DWORD StiDeviceTypeDefault = 0;
inline constexpr DWORD StiDeviceTypeScanner = 1;

inline constexpr DWORD STI_DEVICE_CREATE_STATUS = 0x00000001;
inline constexpr DWORD STI_DEVICE_CREATE_DATA = 0x00000002;
inline constexpr DWORD STI_DEVICE_CREATE_BOTH = 0x00000003;

inline constexpr std::size_t STI_MAX_INTERNAL_NAME_LENGTH = 128;

using STI_RAW_CONTROL_CODE = DWORD;
using LPOVERLAPPED = void*;  // accepted and ignored: every call completes before it returns

// One device of the list: the texts point into the list's own buffer.
struct STI_DEVICE_INFORMATIONW {
  DWORD dwSize;
  DWORD DeviceType;
  WCHAR szDeviceInternalName[STI_MAX_INTERNAL_NAME_LENGTH];
  LPWSTR pszDeviceDescription;
  LPWSTR pszPortName;  // the channel's path
};

inline constexpr DWORD kStiAnswerTimeoutMs = 30000;

struct IStiDevice {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Waits up to `timeoutMs` for the device's lock.
  virtual HRESULT LockDevice(DWORD timeoutMs) = 0;
  virtual HRESULT UnLockDevice() = 0;
  // `outUsed` (may be null) gets the bytes written to `out`.
  virtual HRESULT Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                         LPDWORD outUsed) = 0;
  virtual HRESULT RawWriteCommand(LPVOID data, DWORD size, LPOVERLAPPED overlapped) = 0;
  // `size` gives the room at `data` and gets the bytes read: those the device had ready, at most
  // the room.
  virtual HRESULT RawReadData(LPVOID data, LPDWORD size, LPOVERLAPPED overlapped) = 0;

 protected:
  ~IStiDevice() = default;
};

struct IStillImageW {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // The registered devices of `type` (StiDeviceTypeDefault: all): `buffer` gets an array of
  // `count` records. The buffer belongs to this object and stays valid until the next
  // GetDeviceList or the last Release; the caller does not free it.
  virtual HRESULT GetDeviceList(DWORD type, DWORD flags, DWORD* count, LPVOID* buffer) = 0;
  // Opens the device of that internal name over its channel.
  virtual HRESULT CreateDevice(LPWSTR internalName, DWORD mode, IStiDevice** device, void* outer) = 0;

 protected:
  ~IStillImageW() = default;
};

// `version` must name interface version 2 (with or without STI_VERSION_FLAG_UNICODE), else
// STIERR_OLD_VERSION.
SUITE_EXPORT HRESULT StiCreateInstanceW(HINSTANCE instance, DWORD version, IStillImageW** stillImage, void* outer);
using PFN_StiCreateInstanceW = decltype(&StiCreateInstanceW);

namespace platform {

inline constexpr std::u16string_view kStillImageClassKey = kDeviceClassKey;
// The image class of the device keys an installer writes: internal names are "<class>\NNNN".
inline constexpr std::u16string_view kStillImageDeviceClass = kImageDeviceClass;

// Registers a device as its installer does: the key "<class>\NNNN" (the first free number) with
// its description, USB id text and channel path. The internal name, or empty when the registry
// refused (the last error says why).
inline std::u16string RegisterStillImageDevice(std::u16string_view description, std::u16string_view matchingDeviceId,
                                               std::u16string_view channelPath) {
  RegistryKey key;
  std::u16string name = CreateDeviceClassInstance(kStillImageDeviceClass, description, matchingDeviceId, key);
  if (name.empty()) return name;
  const LONG status = key.WriteString(u"Channel", channelPath);
  if (status == ERROR_SUCCESS) return name;
  key.Close();
  RemoveDeviceClassInstance(name);
  SetLastError(static_cast<DWORD>(status));
  return {};
}

}  // namespace platform
