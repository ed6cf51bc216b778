// The download that runs instead of the source dialog: the oldest document of the first folder,
// every page, deleted from the device after it went.
#include <strings.h>

#include "twain_datasource/box_browser.h"
#include "twain_datasource/box_password.h"
#include "twain_datasource/capabilities.h"
#include "twain_datasource/module_settings.h"
#include "twain_datasource/pending_error.h"
#include "twain_datasource/source_kind.h"
#include "twain_datasource/source_state.h"
#include "twain_datasource/transfer_queue.h"

namespace tavds {
namespace {

bool NoDocument() {
  SetPendingError(IDS_NO_DOCUMENT);
  ReportPendingError();
  return false;
}

// Conversion on at FixRes when it is an allowed resolution; otherwise at the application's
// resolution when AppRes asks for that and both values it set are allowed.
bool ResolutionConversion() {
  const int fixed = ReadSettingInt("FixRes", 0);
  if (fixed != 0 && IsAllowedXResolution(static_cast<float>(fixed)) &&
      IsAllowedYResolution(static_cast<float>(fixed))) {
    SetCurrentResolution(static_cast<float>(fixed), static_cast<float>(fixed));
    return true;
  }
  return ReadSettingInt("AppRes", 0) != 0 && XResolutionSetByApplication() && YResolutionSetByApplication() &&
         IsAllowedXResolution(CurrentXResolution()) && IsAllowedYResolution(CurrentYResolution());
}

}  // namespace

bool StartUnattendedDownload() {
  if (!kSourceKind.boxTransport) return false;
  BoxTransport& transport = kSourceKind.boxTransport();
  BoxBrowser& browser = Browser();
  if (!browser.ListRoot(transport)) return false;
  browser.convertResolution = ResolutionConversion();
  BoxBrowserSettings& choices = browser.Choices();
  choices.Resolution() = kResolutionNoChange;
  choices.PageRange() = kPageAll;
  choices.PixelType() = kPixelNoChange;
  choices.Preview() = 0;
  choices.DeleteAfterDownload() = 1;
  choices.FixedSize() = 0;
  browser.SetPasswordQuestion([] { return AskBoxPassword(State().dialog); });
  browser.SelectFolder(transport, 1);
  const auto& entries = browser.Entries();
  int oldest = -1;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (oldest < 0 || ::strcasecmp(entries[i].timestamp, entries[oldest].timestamp) < 0) oldest = static_cast<int>(i);
  if (oldest < 0 || !browser.Document(oldest)) return NoDocument();
  browser.SetSelection({oldest});
  return DownloadSelected();
}

}  // namespace tavds
