/*
 * Runs an option's setup program, or a package through msiexec, with a runner whose state decides
 * what is still to be done. Open names the target, and Run or Install goes through Start, which
 * opens the runner again after it was closed.
 */
#include "rollout/installer.h"

#include "rollout/msiexec_command_line.h"

namespace rollout {
namespace {

constexpr char16_t kMsiexec[] = u"msiexec";

}  // namespace

HRESULT CInstaller::Start() {
  // Close clears the target, so Start fails after it until Open is called again.
  if (target_.empty()) return E_FAIL;
  switch (runner_.GetState()) {
    case qel::execution::kNew:
    case qel::execution::kClosed: {
      const std::u16string own = OwnTarget();
      return Open(own.c_str());
    }
    case qel::execution::kReady:
      return S_OK;
    case qel::execution::kRunning:
      return E_FAIL;
    default:
      return E_NOTIMPL;
  }
}

HRESULT CInstaller::Open(const char16_t* path) {
  if (!path) return E_INVALIDARG;
  const HRESULT result = runner_.Open(path);
  runner_.SetWaitInLine(false);
  // Kept even when the runner refuses the path, so that a later Start can try it again.
  target_ = path;
  return result;
}

void CInstaller::Close() {
  runner_.Close();
  target_.clear();
}

int CInstaller::Run() {
  if (FAILED(Start())) return 0;
  return runner_.Run() ? 1 : 0;
}

HRESULT CWindowsInstaller::Open(const char16_t* package) {
  const HRESULT result = runner_.Open(kMsiexec);
  runner_.SetWaitInLine(false);
  target_ = kMsiexec;
  package_ = package ? package : u"";
  return result;
}

void CWindowsInstaller::Close() {
  CInstaller::Close();
  package_.clear();
}

int CWindowsInstaller::Install() {
  if (FAILED(Start())) return 0;
  return runner_.Run(MsiexecCommandLine::BuildOptionPackage(package_)) ? 1 : 0;
}

std::unique_ptr<OptionInstaller> MakeOptionInstaller(bool package) {
  if (package) return std::make_unique<CWindowsInstaller>();
  return std::make_unique<CInstaller>();
}

}  // namespace rollout
