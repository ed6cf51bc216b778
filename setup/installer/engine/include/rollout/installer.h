#pragma once

// The installers the wizard starts an optional setup program or package with: the program (or
// msiexec with the package) runs on a worker thread of the runner.
#include <memory>
#include <string>

#include "rollout/execution.h"
#include "rollout/option_manager.h"

namespace rollout {

class CInstaller : public OptionInstaller {
 public:
  CInstaller() = default;
  ~CInstaller() override = default;

  // E_FAIL without a target or while running; opens the runner again with the own target when it
  // is new or has ended; S_OK when ready.
  virtual HRESULT Start();
  // E_INVALIDARG for a null path; else the runner's answer of opening the program.
  HRESULT Open(const char16_t* path) override;
  void Close() override;
  // 1 when the program was started, else 0.
  int Run() override;
  bool IsRunning() const override { return runner_.GetState() == qel::execution::kRunning; }

  const std::u16string& GetTarget() const { return target_; }
  qel::execution& Runner() { return runner_; }

 protected:
  // The own target's path, as its open operation takes it.
  virtual const std::u16string& OwnTarget() const { return target_; }

  qel::execution runner_;
  std::u16string target_;
};

class CWindowsInstaller : public CInstaller {
 public:
  // Opens the runner with "msiexec" and keeps `package` (empty when null).
  HRESULT Open(const char16_t* package) override;
  void Close() override;
  // Runs msiexec with the option package form; 1 when started, else 0.
  int Install();
  int Run() override { return Install(); }

  const std::u16string& GetPackagePath() const { return package_; }

 protected:
  const std::u16string& OwnTarget() const override { return package_; }

 private:
  std::u16string package_;
};

// The option manager's installers: a package's through msiexec, else a setup program's.
std::unique_ptr<OptionInstaller> MakeOptionInstaller(bool package);

}  // namespace rollout
