// StiCreateInstanceW and the two objects it leads to: the device list from the registry and a
// device reached over its channel.
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "platform/export_guard.h"
#include "platform/sti.h"
#include "platform/sti_channel.h"
#include "platform/text.h"
#include "sti_channel_client.h"

namespace platform {
namespace {

// Shifts rather than a memory copy fix the byte order on every host, lowest byte first: 0x1000
// becomes the bytes 00 10 00 00.
std::string Word(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// Runs a method's body; memory failures answer E_OUTOFMEMORY, anything else E_FAIL.
template <class Body>
HRESULT Guarded(Body&& body) noexcept {
  // The bare throw raises the exception in flight again so that the catch clauses can sort it by
  // type. It needs an exception that is being handled at that moment, and without one the program
  // would terminate.
  return GuardExport(std::forward<Body>(body), []() noexcept {
    try {
      throw;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  });
}

std::u16string DeviceKeyPath(std::u16string_view internalName) {
  return std::u16string(kStillImageClassKey) + u'\\' + std::u16string(internalName);
}

// An object starts with one reference, which belongs to whoever created it, so creation is not
// followed by AddRef. The interfaces' own destructors are not virtual; the virtual one here makes
// "delete this" destroy the derived class's members too.
template <class Interface>
class Counted : public Interface {
 public:
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The count is kept in a local because references_ is gone once the object has deleted itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~Counted() = default;

 private:
  std::atomic<ULONG> references_{1};
};

class Device final : public Counted<IStiDevice> {
 public:
  // Connects, then introduces the connection with the internal name. The 0 passed as the answer
  // limit means that an answer carrying a payload breaks the channel. On failure the object still
  // exists and its owner has to release it.
  HRESULT Open(const std::string& channelPath, std::u16string_view internalName) {
    if (const HRESULT result = channel_.Connect(channelPath); FAILED(result)) return result;
    std::string answer;
    return channel_.Call(kStiOpen, WideToUtf8(std::u16string(internalName)), Timeout(kStiAnswerTimeoutMs), 0, answer);
  }

  HRESULT LockDevice(DWORD timeoutMs) override {
    return Guarded([&] {
      std::string answer;
      // The device may rightly stay silent for the whole lock time-out, so the answer time comes
      // on top: LockDevice(1000) waits up to 31000 ms. With the lock time alone, a busy lock could
      // end as a broken channel instead of STIERR_DEVICE_LOCKED. The sum is made in chrono's wider
      // type, so a time-out near the DWORD maximum does not wrap.
      return channel_.Call(kStiLock, Word(timeoutMs), Timeout(timeoutMs) + Timeout(kStiAnswerTimeoutMs), 0, answer);
    });
  }

  HRESULT UnLockDevice() override {
    return Guarded([&] {
      std::string answer;
      return channel_.Call(kStiUnlock, {}, Timeout(kStiAnswerTimeoutMs), 0, answer);
    });
  }

  HRESULT Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                 LPDWORD outUsed) override {
    return Guarded([&] {
      // Cleared before the pointer checks, so that a call refused with E_POINTER reports no bytes.
      if (outUsed) *outUsed = 0;
      if ((inSize && !in) || (outSize && !out)) return E_POINTER;
      // Two words go ahead of the input, so 6 input bytes make a payload of 14.
      std::string payload = Word(code) + Word(outSize);
      payload.append(static_cast<const char*>(in), inSize);
      std::string answer;
      const HRESULT result = channel_.Call(kStiEscape, payload, Timeout(kStiAnswerTimeoutMs), outSize, answer);
      // Call rejects an answer longer than outSize, so the copy fits. The test for empty keeps
      // memcpy away from a null `out`, which is allowed when outSize is 0.
      if (!answer.empty()) std::memcpy(out, answer.data(), answer.size());
      if (outUsed) *outUsed = static_cast<DWORD>(answer.size());
      return result;
    });
  }

  HRESULT RawWriteCommand(LPVOID data, DWORD size, LPOVERLAPPED) override {
    return Guarded([&] {
      if (size && !data) return E_POINTER;
      std::string answer;
      // The view refers to the caller's memory, which Call copies into its frame. The data goes
      // out as one frame and is not split: a size above kStiMaxPayload gives E_INVALIDARG.
      return channel_.Call(kStiWrite, std::string_view(static_cast<const char*>(data), size),
                           Timeout(kStiAnswerTimeoutMs), 0, answer);
    });
  }

  HRESULT RawReadData(LPVOID data, LPDWORD size, LPOVERLAPPED) override {
    return Guarded([&] {
      if (!size || (*size && !data)) return E_POINTER;
      const DWORD room = *size;
      *size = 0;
      std::string answer;
      // The room serves twice, as the count asked of the device and as the limit for its answer,
      // which keeps the copy below inside the caller's buffer.
      const HRESULT result = channel_.Call(kStiRead, Word(room), Timeout(kStiAnswerTimeoutMs), room, answer);
      if (!answer.empty()) std::memcpy(data, answer.data(), answer.size());
      *size = static_cast<DWORD>(answer.size());
      return result;
    });
  }

 private:
  static std::chrono::milliseconds Timeout(DWORD ms) { return std::chrono::milliseconds(ms); }
  StiChannelClient channel_;
};

class StillImage final : public Counted<IStillImageW> {
 public:
  HRESULT GetDeviceList(DWORD type, DWORD, DWORD* count, LPVOID* buffer) override {
    return Guarded([&] {
      if (!count || !buffer) return E_POINTER;
      *count = 0;
      *buffer = nullptr;
      list_.clear();
      texts_.clear();
      RegistryKey devices;
      const std::u16string classPath = DeviceKeyPath(kStillImageDeviceClass);
      // A class key that cannot be opened counts as an empty list, not as a failure: S_OK, count 0
      // and a null buffer.
      if (devices.Open(HKEY_LOCAL_MACHINE, classPath, KEY_READ) != ERROR_SUCCESS) return S_OK;
      for (DWORD index = 0;; ++index) {
        WCHAR name[STI_MAX_INTERNAL_NAME_LENGTH] = {};
        // The length is room on the way in and characters on the way out, so it has to be set
        // again for each key.
        DWORD length = STI_MAX_INTERNAL_NAME_LENGTH;
        const LONG status = RegEnumKeyExW(devices.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) continue;
        const std::u16string internalName =
            std::u16string(kStillImageDeviceClass) + u'\\' + std::u16string(name, length);
        // The class prefix counts as well, and the record needs a terminator: 127 characters are
        // the longest name that fits.
        if (internalName.size() >= STI_MAX_INTERNAL_NAME_LENGTH) continue;
        RegistryKey key;
        if (key.Open(HKEY_LOCAL_MACHINE, DeviceKeyPath(internalName), KEY_READ) != ERROR_SUCCESS) continue;
        std::u16string description, channel;
        // Neither result is checked, so a key that lacks one of these values is still listed.
        // CreateDevice is stricter and needs "Channel".
        key.ReadString(u"DriverDesc", description);
        key.ReadString(u"Channel", channel);
        // Each record is reported as a scanner, so only the requested type decides: default and
        // scanner list everything, another type gives an empty list with S_OK.
        if (type != StiDeviceTypeDefault && type != StiDeviceTypeScanner) continue;
        STI_DEVICE_INFORMATIONW info{};
        info.dwSize = sizeof info;
        info.DeviceType = StiDeviceTypeScanner;
        std::memcpy(info.szDeviceInternalName, internalName.c_str(), (internalName.size() + 1) * sizeof(WCHAR));
        // A deque leaves its elements in place when it grows at the end, so the pointers stored in
        // earlier records stay valid. A vector would move the strings, and short texts held inside
        // the string objects would move with them.
        info.pszDeviceDescription = texts_.emplace_back(std::move(description)).data();
        info.pszPortName = texts_.emplace_back(std::move(channel)).data();
        // Growth may move the records, so the caller's pointer is taken only after the loop.
        list_.push_back(info);
      }
      *count = static_cast<DWORD>(list_.size());
      *buffer = list_.empty() ? nullptr : list_.data();
      return S_OK;
    });
  }

  HRESULT CreateDevice(LPWSTR internalName, DWORD mode, IStiDevice** device, void*) override {
    return Guarded([&] {
      if (!device) return E_POINTER;
      *device = nullptr;
      // Modes 1, 2 and 3 pass; 0 or a further bit such as 4 does not. The mode is only checked
      // here and is not sent to the device.
      if (!internalName || mode == 0 || (mode & ~STI_DEVICE_CREATE_BOTH)) return E_INVALIDARG;
      const std::u16string name(internalName);
      RegistryKey key;
      std::u16string channel;
      // The cheap checks of the name come before the registry, and all of these failures share one
      // result.
      if (name.empty() || name.size() >= STI_MAX_INTERNAL_NAME_LENGTH ||
          key.Open(HKEY_LOCAL_MACHINE, DeviceKeyPath(name), KEY_READ) != ERROR_SUCCESS ||
          key.ReadString(u"Channel", channel) != ERROR_SUCCESS)
        return STIERR_INVALID_DEVICE_NAME;
      // If Open fails or throws, the guard drops the object's single reference, which deletes it.
      // On success release() hands that same reference to the caller.
      auto opened = std::unique_ptr<Device, void (*)(Device*)>(new Device, [](Device* d) { d->Release(); });
      if (const HRESULT result = opened->Open(WideToUtf8(channel), name); FAILED(result)) return result;
      *device = opened.release();
      return S_OK;
    });
  }

 private:
  // The records point into texts_, so the two are cleared and filled together.
  std::vector<STI_DEVICE_INFORMATIONW> list_;
  std::deque<std::u16string> texts_;
};

}  // namespace
}  // namespace platform

SUITE_EXPORT HRESULT StiCreateInstanceW(HINSTANCE, DWORD version, IStillImageW** stillImage, void*) {
  return platform::Guarded([&] {
    if (!stillImage) return E_POINTER;
    *stillImage = nullptr;
    // Only the Unicode flag is masked out: 0x00000002 and 0x01000002 pass, 0x00000001 does not.
    if ((version & ~STI_VERSION_FLAG_UNICODE) != STI_VERSION_REAL) return STIERR_OLD_VERSION;
    *stillImage = new platform::StillImage;
    return S_OK;
  });
}
