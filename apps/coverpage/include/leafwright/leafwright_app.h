#pragma once

// The editor's application object: the start-up that prepares the process-wide state (texts,
// profile, template type, temporary file, default font, paper locale, samples folder), opens the
// main window with the file named on the command line, and the About box.
#include <QDialog>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "leafwright/draw_obj.h"
#include "leafwright/start_up.h"

namespace leafwright {

class CMainFrame;

// The hidden dialog whose font is the default font of new objects.
class CDefaultFontDlg : public QDialog {
 public:
  explicit CDefaultFontDlg(QWidget* parent = nullptr);
  // The dialog font's face with height -35 and width 0.
  FontRecord ObjectFont() const;
};

// The About box: the program's name, its version from its version resource and the string
// file's version.
class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

class CLeafwrightApp {
 public:
  explicit CLeafwrightApp(std::filesystem::path programFile);
  ~CLeafwrightApp();

  // The start-up; false when the main window cannot be made.
  bool InitInstance(const std::vector<std::u16string>& arguments);
  // Closes the string file; the exit code.
  int ExitInstance();

  CMainFrame* MainFrame() const { return frame_.get(); }
  const std::string& AppName() const { return appName_; }
  const CommandLine& Arguments() const { return commandLine_; }
  bool LetterLocale() const { return letterLocale_; }
  const std::filesystem::path& Samples() const { return samples_; }
  const std::string& LocalAuto() const { return localAuto_; }

  void OnAppAbout();

 private:
  std::filesystem::path programFile_;
  std::unique_ptr<CMainFrame> frame_;
  std::string appName_ = "Leafwright";
  CommandLine commandLine_;
  bool letterLocale_ = false;
  std::filesystem::path samples_;
  std::string localAuto_;
};

}  // namespace leafwright
