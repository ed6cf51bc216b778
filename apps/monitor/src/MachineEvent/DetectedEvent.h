#pragma once

// A new feed item on its way to an entry's event log, and the queue that carries such events from
// the event monitors (which wait while it is full) to the detected-event manager.
#include <memory>

#include "MonitoredEntry/Entry.h"
#include "RSS/RSSFeed.h"
#include "bramble/thread/sync_queue.h"

namespace Watchpost::MachineEvent {

struct DetectedEvent {
  ID entryID;
  MonitoredEntry::EventProperty property;
};

using DetectedEventPtr = std::shared_ptr<const DetectedEvent>;
using DetectedEventQueue = bramble::sync_queue<DetectedEventPtr>;

// Info from the title, Category from the category, Time from pub; ThumbNailURL (the description)
// and DocID (the guid) only when the description is set. Texts through the ANSI code page.
// RSS::InvalidTimeString when pub does not parse.
DetectedEventPtr MakeDetectedEvent(const ID& entryID, const RSS::Item& item);

// Receives each newly logged event.
class NotifiableEventManager {
 public:
  virtual ~NotifiableEventManager() = default;
  virtual void Notify(const ID& entryID, const ID& eventID) = 0;
};

}  // namespace Watchpost::MachineEvent
