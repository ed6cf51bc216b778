#pragma once

// CHttpXmlApp: the library object. Its start-up examines the trace log, writes the banner and
// binds the codec library; without the codec the library refuses to work (GetHTTPXML answers 0
// and every entry point fails). Code inside the library reaches the codec and the log through it.
#include <filesystem>

#include "codec_binding.h"
#include "trace_log.h"

class CHttpXmlApp {
 public:
  // `modulePath`: the library's own file; the log is its base name + ".log" beside it, and the
  // codec is looked for in its folder first.
  bool InitInstance(const std::filesystem::path& modulePath);
  void ExitInstance();
  bool IsStarted() const { return started_; }

  const xwire::CodecBinding& Codec() const { return codec_; }
  xwire::TraceLog& Log() { return log_; }

 private:
  xwire::CodecBinding codec_;
  xwire::TraceLog log_;
  bool started_ = false;
};

// The one library object of the process.
CHttpXmlApp& TheApp();
