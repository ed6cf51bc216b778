#pragma once

// The failures of the entry model and the entry database; like every bramble exception they carry
// the throwing function, file and line, and no message.
#include "bramble/exception.h"

namespace Watchpost::MonitoredEntry {

class DBException : public bramble::logic_error {};
class MissingEvent : public DBException {};
class DuplicateEvent : public DBException {};
class MissingEntry : public DBException {};
class InvalidEntry : public DBException {};
class DuplicateEntry : public DBException {};
class OverLimitEntryCount : public DBException {};

}  // namespace Watchpost::MonitoredEntry
