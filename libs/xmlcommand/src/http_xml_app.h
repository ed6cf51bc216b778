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
  bool IsStarted() const { return m_bStarted; }

  const xwire::CodecBinding& Codec() const { return m_codec; }
  xwire::TraceLog& Log() { return m_log; }

 private:
  xwire::CodecBinding m_codec;
  xwire::TraceLog m_log;
  bool m_bStarted = false;
};

// The one library object of the process.
CHttpXmlApp& TheApp();
