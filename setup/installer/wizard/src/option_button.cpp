#include "rollout_ui/option_button.h"

namespace rollout {

DWORD RunFirstOption(COptionManager& options) {
  if (options.IsEmpty() || !options.Options().front().installer) return 0;
  OptionInstaller& installer = *options.Options().front().installer;
  if (installer.IsRunning()) return kOptionAlreadyRunningId;
  // A program that cannot be started answers 0 as well as a negative value.
  return installer.Run() > 0 ? 0 : kOptionCannotLaunchId;
}

}  // namespace rollout
