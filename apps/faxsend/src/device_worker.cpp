/*
 * Fetches a device's cover pages and address books on a worker thread and drives the view from
 * there. The view's commands go off at the start and come back on at the end, after the books or
 * an error have been shown.
 */
#include "telesend/device_worker.h"

#include "telesend/debug_log.h"

namespace telesend {

bool RecvDeviceData(const DeviceDataRequest& request, DeviceDataView& view, const CTextSet& texts,
                    platform::Clock& clock) {
  WriteFuncLog("RecvDeviceDataThread", "Start\n");
  view.EnableCommands(false);
  if (view.CoverPageListEmpty()) view.SetCoverPages(GetCoverPageList(request.target), request.coverPagePosition);

  view.SetProgressRange(0, kProgressMax);
  CAIList personal, shared;
  const int result = RecvAddressInfo(request.target, request.user, personal, shared, [&] { view.StepProgress(); });
  // The books change hands whatever the result; the code below decides just what the user sees.
  view.HandOverBooks(std::move(personal), std::move(shared));

  bool show = true;
  if (result == kAddressBookOk) {
    view.SetProgressPosition(kProgressMax);
    clock.SleepFor(kShowBooksDelay);
  } else if (result == kAddressBookAuthenticate || result == kAddressBookNoExchange) {
    // Results other than these two and success fall through and still show the books, without an
    // error.
    view.ShowError(texts.Text(result == kAddressBookAuthenticate ? 2200 : 2201));
    show = false;
  }
  if (show) view.ShowAddressBooks();
  view.EnableCommands(true);
  WriteFuncLog("RecvDeviceDataThread", "End result=%d\n", result);
  return show;
}

std::thread StartRecvDeviceDataThread(std::unique_ptr<DeviceDataRequest> request, DeviceDataView& view,
                                      const CTextSet& texts, platform::Clock& clock) {
  // The thread owns the request but borrows the view, texts and clock, so these must outlive it.
  // The caller must join or detach the returned thread before destroying it.
  return std::thread(
      [request = std::move(request), &view, &texts, &clock] { RecvDeviceData(*request, view, texts, clock); });
}

}  // namespace telesend
