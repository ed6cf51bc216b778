// Movable global memory: each block is a heap record known to one process-wide set, so a stale or
// foreign handle is recognised before it is touched.
#include "platform/global_memory.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/error.h"

namespace platform {
namespace {

struct Block {
  std::unique_ptr<unsigned char[]> bytes;
  SIZE_T size = 0;
  UINT locks = 0;
};

std::mutex& BlocksMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_map<HGLOBAL, std::unique_ptr<Block>>& Blocks() {
  static auto* blocks = new std::unordered_map<HGLOBAL, std::unique_ptr<Block>>();
  return *blocks;
}

// The live block behind a handle, or nullptr with ERROR_INVALID_HANDLE. Called under the mutex.
Block* Find(HGLOBAL handle) {
  const auto found = Blocks().find(handle);
  if (found == Blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found->second.get();
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  auto block = std::make_unique<Block>();
  block->bytes.reset(new (std::nothrow) unsigned char[bytes == 0 ? 1 : bytes]);
  if (!block->bytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (flags & GMEM_ZEROINIT) std::memset(block->bytes.get(), 0, bytes);
  block->size = bytes;
  // A fixed block's handle is its address, as callers of fixed memory use it both ways.
  HGLOBAL handle = (flags & GMEM_MOVEABLE) ? HGLOBAL(block.get()) : HGLOBAL(block->bytes.get());
  const std::lock_guard lock(BlocksMutex());
  Blocks().emplace(handle, std::move(block));
  return handle;
}

LPVOID GlobalLock(HGLOBAL handle) {
  const std::lock_guard lock(BlocksMutex());
  Block* block = Find(handle);
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
  const std::lock_guard lock(BlocksMutex());
  Block* block = Find(handle);
  if (!block || block->locks == 0) return FALSE;
  return --block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL handle) {
  const std::lock_guard lock(BlocksMutex());
  Block* block = Find(handle);
  return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  const std::lock_guard lock(BlocksMutex());
  if (!Find(handle)) return handle;
  Blocks().erase(handle);
  return nullptr;
}

}  // namespace platform
