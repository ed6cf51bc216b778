// CUserAuthenticateDLLApp: the library's start and end in a process: the trace log and the
// library's string file.
#include "lrc/lrc_reader.h"
#include "platform/module.h"
#include "ugate_trace.h"

namespace {

class CUserAuthenticateDLLApp {
 public:
  CUserAuthenticateDLLApp() {
    std::filesystem::path logPath = platform::CurrentModulePath();
    logPath.replace_extension(".log");
    ugate::TraceOpen(logPath);
    // A missing or invalid string file is no error: the texts then come from the string table.
    CLrcReader::Open(platform::CurrentModule());
  }
  ~CUserAuthenticateDLLApp() {
    CLrcReader::Close();
    ugate::TraceClose();
  }
};

const CUserAuthenticateDLLApp theApp;

}  // namespace
