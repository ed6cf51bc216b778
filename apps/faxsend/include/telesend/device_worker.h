#pragma once

// RecvDeviceDataThread: the worker that fetches the cover page list (once, while it is empty) and
// the address books, at most one at a time. Its steps on the window go through DeviceDataView,
// which the send view implements by running each on the GUI thread; the books are built in lists
// of the worker's own and handed over whole, so no reader sees half a book.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "telesend/device_data.h"
#include "telesend/texts.h"

namespace telesend {

class DeviceDataView {
 public:
  virtual ~DeviceDataView() = default;
  // Close, Cancel and Send off while the worker runs; on again at its end (Send only with a
  // destination).
  virtual void EnableCommands(bool enabled) = 0;
  virtual bool CoverPageListEmpty() = 0;
  // The other settings tab stores its values, takes the list, selects `position` and shows them.
  virtual void SetCoverPages(std::vector<CoverPageItem> pages, int position) = 0;
  // The address book tab's progress bar: its range, one step a destination, its position.
  virtual void SetProgressRange(int low, int high) = 0;
  virtual void StepProgress() = 0;
  virtual void SetProgressPosition(int position) = 0;
  // The finished books replace the application's, after a failure too.
  virtual void HandOverBooks(CAIList personal, CAIList shared) = 0;
  // The books may be shown: progress and retry hidden, index tabs on, the list rebuilt.
  virtual void ShowAddressBooks() = 0;
  // An error message box with the program's title.
  virtual void ShowError(const std::u16string& text) = 0;
};

// The worker's start record, owned by the worker.
struct DeviceDataRequest {
  DeviceTarget target;
  DeviceUserInfo user;
  int coverPagePosition = 0;
};

inline constexpr int kProgressMax = 2000;
inline constexpr platform::Clock::Duration kShowBooksDelay{1000};

// The worker's body: the whole fetch on the calling thread. True when the books may be shown.
bool RecvDeviceData(const DeviceDataRequest& request, DeviceDataView& view, const CTextSet& texts,
                    platform::Clock& clock = platform::SystemClock());

// Runs RecvDeviceData on a thread of its own; the view and texts must outlive it (join it).
std::thread StartRecvDeviceDataThread(std::unique_ptr<DeviceDataRequest> request, DeviceDataView& view,
                                      const CTextSet& texts, platform::Clock& clock = platform::SystemClock());

}  // namespace telesend
