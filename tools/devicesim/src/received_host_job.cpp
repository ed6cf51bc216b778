/*
 * Turns the bytes of a host job into page pictures and a verdict on the digest the job carries.
 * DecodeHostJob parses the job into data blocks, decodes each block as one MMR page or as a TIFF
 * file of several pages, and then compares the first block's digest with one computed from the
 * user's password. Decoding errors are thrown with the position of the block, whereas a digest
 * that does not match is only reported in the result. The pages can then be written out as PNG
 * files beside the job file.
 */
#include "devicesim/received_host_job.h"

#include <charconv>

#include "platform/module.h"
#include "platform/types.h"
#include "tavcodec/tavcodec.h"

namespace devicesim {
namespace {

// The whole text must be an unsigned decimal number that fits 32 bits: "2480" passes, while "",
// "-1" and "2480mm" throw. A missing setting throws too, so the caller never gets a default size.
std::uint32_t Dimension(const HostJobBlock& block, const char* name) {
  const auto found = block.settings.find(name);
  std::uint32_t value = 0;
  if (found == block.settings.end()) throw HostJobError(std::string("page without ") + name);
  const std::string& text = found->second;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) throw HostJobError(std::string("bad ") + name);
  return value;
}

// Only the first block's digest is looked at, and the key is the length of that same block's data.
// Absence is decided first, so a job without a digest is never reported as having an unknown user.
DigestCheck CheckDigest(const HostJob& job, const DeviceState& state) {
  if (job.blocks.empty() || !job.blocks.front().digest) return DigestCheck::Absent;
  const DeviceUser* user = state.FindUser(job.Setting("USERNAME"));
  if (job.Setting("USERNAME").empty() || user == nullptr) return DigestCheck::UnknownUser;
  const std::string expected = ExpectedJobDigest(user->password, job.blocks.front().data.size());
  // An empty string stands for a failed computation and has to be caught before the comparison, or
  // it would be reported as a mismatch.
  if (expected.empty()) return DigestCheck::CannotCompute;
  return expected == *job.blocks.front().digest ? DigestCheck::Match : DigestCheck::Mismatch;
}

}  // namespace

std::string_view DigestCheckName(DigestCheck check) {
  switch (check) {
    case DigestCheck::Absent:
      return "absent";
    case DigestCheck::Match:
      return "matches the user's password";
    case DigestCheck::Mismatch:
      return "does not match the user's password";
    case DigestCheck::UnknownUser:
      return "unknown user";
    case DigestCheck::CannotCompute:
      return "cannot be computed";
  }
  return "?";
}

// The key is the data length written in decimal, so 1024 bytes of data give the key "1024". The
// result is empty when the codec cannot be loaded, lacks either function or reports a failure.
std::string ExpectedJobDigest(std::string_view password, std::size_t dataLength) {
  const platform::Library codec = platform::Library::Load("tavcodec.dll");
  if (!codec) return {};
  const auto encrypt = codec.Bind<PFN_QelPasswordEncryptWithStringA>("QelPasswordEncryptWithStringA");
  const auto release = codec.Bind<PFN_QelCodecFree>("QelCodecFree");
  std::string digest;
  // Both functions are required before encrypting, since the output could not be given back
  // without the second one.
  if (encrypt != nullptr && release != nullptr) {
    const std::string key = std::to_string(dataLength);
    char* output = nullptr;
    DWORD length = 0;
    if (encrypt(password.data(), static_cast<DWORD>(password.size()), key.data(), static_cast<DWORD>(key.size()),
                &output, &length) == QELCODEC_SUCCESS &&
        output != nullptr)
      digest.assign(output, length);
    release(output);
  }
  return digest;
}

ReceivedHostJob DecodeHostJob(std::string_view bytes, const DeviceState& state, const HostJobOptions& options) {
  ReceivedHostJob received;
  received.job = ParseHostJob(bytes, options.job);
  for (const HostJobBlock& block : received.job.blocks) {
    const std::string where = " (data block at byte " + std::to_string(block.offset) + ")";
    try {
      if (block.kind == HostJobBlock::Kind::MmrPage) {
        const std::uint32_t width = Dimension(block, "PAPERWIDTH"), height = Dimension(block, "PAPERLENGTH");
        // The inner handler adds the page size to the message and throws again; the outer handler
        // then catches that error and adds the block's offset.
        try {
          received.pages.push_back(DecodeMmrPage(block.data, width, height, options.page));
        } catch (const PageDecodeError& e) {
          throw PageDecodeError("not a page of " + std::to_string(width) + " x " + std::to_string(height) + ": " +
                                e.what());
        }
      } else {
        for (PageImage& page : DecodeTiffPages(block.data, options.page)) {
          // In a job with page lines, each page of the file is the size they announce.
          if (block.settings.contains("PAPERWIDTH") || block.settings.contains("PAPERLENGTH")) {
            // One of the two settings is enough to get here, but both are then required, because
            // Dimension throws for the missing one.
            const std::uint32_t width = Dimension(block, "PAPERWIDTH"), height = Dimension(block, "PAPERLENGTH");
            if (page.width != width || page.height != height)
              throw PageDecodeError("TIFF page of " + std::to_string(page.width) + " x " + std::to_string(page.height) +
                                    " where PAPERWIDTH and PAPERLENGTH say " + std::to_string(width) + " x " +
                                    std::to_string(height));
          }
          received.pages.push_back(std::move(page));
        }
      }
    } catch (const PageDecodeError& e) {
      throw PageDecodeError(e.what() + where);
    } catch (const HostJobError& e) {
      throw HostJobError(e.what() + where);
    }
    // The limit counts the pages of the whole job, not of one block, and exactly maxPages pages
    // are still accepted.
    if (received.pages.size() > options.page.maxPages) throw PageDecodeError("too many pages");
  }
  received.digest = CheckDigest(received.job, state);
  return received;
}

// The pictures go into the job file's folder and are numbered from 1: "job.bin" with two pages
// gives "job-page-1.png" and "job-page-2.png".
std::vector<std::filesystem::path> WritePagePictures(const ReceivedHostJob& job, const std::filesystem::path& jobFile) {
  std::vector<std::filesystem::path> pictures;
  for (std::size_t i = 0; i < job.pages.size(); ++i) {
    std::filesystem::path picture = jobFile;
    picture.replace_filename(jobFile.stem().string() + "-page-" + std::to_string(i + 1) + ".png");
    WritePng(job.pages[i], picture);
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

}  // namespace devicesim
