#pragma once

// The common base of the installer's file classes (the configuration file, media lookups, manual
// files, shortcuts). It holds nothing of its own.
namespace rollout {

class CFileHandler {
 public:
  virtual ~CFileHandler() = default;

 protected:
  CFileHandler() = default;
  CFileHandler(const CFileHandler&) = default;
  CFileHandler& operator=(const CFileHandler&) = default;
};

}  // namespace rollout
