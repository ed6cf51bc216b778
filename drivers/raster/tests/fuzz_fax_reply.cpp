// Feeds arbitrary bytes, as the fax send program would write them, to the renderer's reader of
// the service pipe: nothing may crash, read out of bounds, or take a block other than exactly
// the announced size.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fax_dialog.h"
#include "platform/named_pipe.h"
#include "platform_testing/temporary_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory);
  // Within what a local socket holds, so the writer never waits for the reader.
  if (size > 64 * 1024) return 0;
  const std::u16string name = u"\\\\.\\pipe\\fuzz_fax_reply";
  auto server = platform::NamedPipe::Create(name, platform::PipeType::Byte, 1, platform::PeerIsThisUser);
  if (!server) return 0;
  auto client = platform::NamedPipe::Open(name, platform::PipeType::Byte, platform::PeerIsThisUser);
  if (!client || !server->WaitForClient(std::chrono::seconds(1))) return 0;
  // The first byte splits the rest into two writes.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = size > 0 ? std::min<std::size_t>(data[0], size - 1) + 1 : 0;
  client->Write(bytes.substr(0, split));
  client->Write(bytes.substr(split));
  client.reset();
  std::string block;
  if (qx71xpgd::ReadFaxReply(*server, nullptr, block)) {
    const std::size_t lines = bytes.find("\r\n", bytes.find("\r\n") + 2) + 2;
    if (block.size() == 0 || block.size() > qx71xpgd::kMaxFaxBlockBytes ||
        std::memcmp(block.data(), bytes.data() + lines, block.size()) != 0)
      __builtin_trap();
  }
  return 0;
}
