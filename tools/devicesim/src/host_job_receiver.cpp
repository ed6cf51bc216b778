/*
 * Keeps received print jobs on disk, each as its raw bytes and a text report.
 * AttachHostJobReceiver adds a handler that picks jobs with IsKeptJob and passes them to
 * KeepHostJob with a snapshot of the device. KeepHostJob writes the bytes before it decodes them,
 * so a refused job can still be examined, and then saves DescribeHostJob's text or the reason for
 * the refusal.
 */
#include "devicesim/host_job_receiver.h"

#include <fstream>
#include <sstream>

#include "platform/ascii.h"

namespace devicesim {
namespace {

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Looks at the first bytes and the PJL header without parsing the job, so a malformed job can pass
// and end up with a "refused" report. `@PJL ENTER LANGUAGE = pclxl` is kept, because the trimmed
// value in upper case starts with PCL.
bool IsKeptJob(const ReceivedJob& job) {
  if (job.bytes.rfind(std::string("II*\0", 4), 0) == 0 || job.bytes.rfind(std::string("MM\0*", 4), 0) == 0) return true;
  for (const std::string& line : job.pjlHeader) {
    const std::size_t enter = line.find("ENTER LANGUAGE");
    if (enter == std::string::npos) continue;
    if (line.find("GDI", enter) != std::string::npos) return true;
    const std::size_t equals = line.find('=', enter);
    if (equals != std::string::npos &&
        platform::AsciiToUpper(platform::AsciiTrim(std::string_view(line).substr(equals + 1))).starts_with("PCL"))
      return true;
  }
  return false;
}

std::string DescribeHostJob(const ReceivedHostJob& job, const std::vector<std::filesystem::path>& pictures) {
  std::ostringstream out;
  out << "language: " << (job.job.language.empty() ? "(none: TIFF output)" : job.job.language) << "\n";
  for (const PjlCommand& command : job.job.commands) {
    if (command.command == "JOB") out << "job name: " << command.value << "\n";
    if (command.command == "SET" && command.name == "USERNAME") out << "user: " << command.value << "\n";
  }
  // The device lists a PCL job's streams; it renders no page of them.
  if (job.job.pclStreams > 0)
    out << "streams: " << job.job.pclStreams << " (listed, not rendered)\n";
  else
    out << "data blocks: " << job.job.blocks.size() << "\n";
  out << "pages: " << job.pages.size() << "\n";
  for (std::size_t i = 0; i < job.pages.size(); ++i) {
    out << "page " << i + 1 << ": " << job.pages[i].width << " x " << job.pages[i].height;
    // There may be fewer pictures than pages; a page beyond them is listed without a file.
    if (i < pictures.size()) out << " -> " << pictures[i].string();
    out << "\n";
  }
  out << "digest: " << DigestCheckName(job.digest) << "\n";
  out << "end of job: " << (job.job.endOfJob ? "yes" : "no") << "\n";
  out << "PJL lines:\n";
  for (const PjlCommand& command : job.job.commands)
    if (!command.command.empty())
      out << "  " << command.command << (command.name.empty() ? "" : " " + command.name)
          << (command.value.empty() ? "" : " = " + command.value) << "\n";
  if (job.job.pclStreams > 0) {
    out << "listing:\n";
    for (const std::string& line : job.job.listing) out << "  " << line << "\n";
  }
  return out.str();
}

std::filesystem::path KeepHostJob(const ReceivedJob& job, const DeviceState& state,
                                  const std::filesystem::path& folder) {
  const std::string stem = "job-" + std::to_string(job.number);
  const std::filesystem::path bytesFile = folder / (stem + ".prn");
  const std::filesystem::path report = folder / (stem + ".txt");
  WriteFile(bytesFile, job.bytes);
  std::string text = "from: " + job.peer + "\nbytes: " + std::to_string(job.bytes.size()) + "\n";
  try {
    const ReceivedHostJob decoded = DecodeHostJob(job.bytes, state);
    // The pictures are written inside the try as well, so a standard exception from that step also
    // becomes a "refused" line and the report is still written.
    text += DescribeHostJob(decoded, WritePagePictures(decoded, bytesFile));
  } catch (const std::exception& refused) {
    text += std::string("refused: ") + refused.what() + "\n";
  }
  WriteFile(report, text);
  return report;
}

// The handler holds a reference to the simulator, which must outlive it, but its own copy of the
// folder. The snapshot is taken per job, so a job is checked against the state at the time it is
// handled.
void AttachHostJobReceiver(Simulator& simulator, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  simulator.Raw().AddJobHandler([&simulator, folder](const ReceivedJob& job) {
    if (IsKeptJob(job)) KeepHostJob(job, simulator.GetDevice().Snapshot(), folder);
  });
}

}  // namespace devicesim
