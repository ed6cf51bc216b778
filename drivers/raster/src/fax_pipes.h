#pragma once

// The pipe primitives of the fax dialogue: the renderer serves one connection at a time on its
// named pipes, the worker and the fax send program open them. Failures are not reported: a
// primitive answers no pipe or FALSE.
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/named_pipe.h"
#include "platform/types.h"

namespace qx71xpgd {

using FaxPipe = std::unique_ptr<platform::NamedPipe>;

inline constexpr char16_t kFaxDialogPipeBase[] = u"TelesendDlgRun";
inline constexpr char16_t kFaxServicePipeBase[] = u"tervanesvc";
inline constexpr int kFaxPipeInstances = 10;

// The clock every wait of the fax dialogue runs on (the system clock unless a test sets one).
platform::Clock& FaxClock();
void SetFaxClock(platform::Clock* clock);

// "\\.\pipe\<base>[_<suffix>]", or on `server` ("\\name" taken as it is, "name" given its two
// backslashes; none or empty: this machine).
std::u16string FaxPipeName(const std::u16string& server, const std::u16string& base, const std::u16string& suffix);

// The suffix of a job's service pipe: the process id of the worker that started the job's fax send
// program (the program's parent), so each program answers only the job it was started for.
std::u16string FaxServiceSuffix(int workerProcess);

// Serves one connection of the dialog pipe for `suffix` (empty: none), waiting in steps of
// 1000 ms: waitCount + 1 steps at most. Only a client the check accepts connects.
FaxPipe PipeServerCreate(const std::u16string& suffix, int waitCount, const platform::PipePeerCheck& check);
// Opens `base` with `suffix` on `server` when an instance waits there, as the pipe's type.
FaxPipe PipeClientCreate(const std::u16string& server, const std::u16string& base, const std::u16string& suffix,
                         const platform::PipePeerCheck& check);
// One word, UTF-16LE without terminator, in one write.
BOOL PipeWrite(const FaxPipe& pipe, std::u16string_view word);
// One read of at most 2048 bytes; TRUE when it begins with `word`.
BOOL PipeReadChk(const FaxPipe& pipe, std::u16string_view word);
void PipeClose(FaxPipe& pipe);

// The UTF-16LE bytes of a word as the pipes carry it.
std::string PipeWord(std::u16string_view word);

}  // namespace qx71xpgd
