#pragma once

// The device's scan-to-folder list: five places a computer registers for the device to write its
// scans into, read without credentials on GET "/cgi-bin/agtstp.htm" and replaced as a whole by a
// URL-encoded form on POST "/cgi-bin/agtstp.cgi". A form must name the list's current version
// (else 500: another computer changed it meanwhile); a stored list advances the version. Passwords
// are kept as the computer sent them (scrambled), never read.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace devicesim {

inline constexpr int kAgentPlaces = 5;
inline constexpr const char* kAgentPagePath = "/cgi-bin/agtstp.htm";
inline constexpr const char* kAgentFormPath = "/cgi-bin/agtstp.cgi";

struct AgentPlace {
  int status = 0;  // 1 while the place is used
  std::string ip, name, account, path, password;
};

struct AgentListState {
  std::array<AgentPlace, kAgentPlaces> places;
  int version = 1;
  std::vector<std::string> forms;  // every form body received, oldest first
};

// The page's body: for each place "status%d", "ip%d", "name%d", "account%d", "path%d",
// "password%d", then "version"; values URL-encoded.
std::string AgentListPage(const AgentListState& state);

// A scan as the device delivers it into a place's folder: a colour JPEG of the page maker with the
// JFIF density `dpi`, `width` x `height` pixels, with light grey stripes.
std::string ScanJpeg(std::uint32_t width, std::uint32_t height, int dpi);

// The device writing a scan file: created at once, written in pieces while held open, closed.
class ScanDelivery {
 public:
  // Creates `folder`/`fileName` (replacing one there) and holds it open; throws
  // std::runtime_error when it cannot.
  ScanDelivery(const std::filesystem::path& folder, const std::string& fileName, std::string bytes);
  ~ScanDelivery();  // writes the rest and closes
  ScanDelivery(const ScanDelivery&) = delete;
  ScanDelivery& operator=(const ScanDelivery&) = delete;

  // Writes up to `count` more bytes (flushed); false when nothing was left.
  bool WriteNext(std::size_t count);
  // Writes the rest and closes the file.
  void Finish();

 private:
  std::FILE* file_ = nullptr;
  std::string bytes_;
  std::size_t written_ = 0;
};

// Delivers a whole scan at once.
void DeliverScan(const std::filesystem::path& folder, const std::string& fileName, const std::string& bytes);

}  // namespace devicesim
