// The command entry points of the table (ordinals 2 to 22 and 34, 35).
#include <string_view>

#include "exports_guard.h"
#include "tavxwire/tavxwire.h"

// Gives null before the library is started. The object is built inside the guard, with null and
// ERROR_OUTOFMEMORY as the failure answer. The caller owns the handle and gives it back through
// HttpXmlCmdRelease.
HXMLCMD HttpXmlCmdCreate(const char* const* tagNames) {
  if (!LibraryStarted()) return nullptr;
  return platform::GuardExport([&] { return HandleOf(new CQelCmd(tagNames)); },
                               platform::FailWith(HXMLCMD{nullptr}, ERROR_OUTOFMEMORY));
}

// One release for every object of the library: ordinals 3 and 38.
// Nodes belong to their command's tree and are never destroyed here.
void HttpXmlCmdRelease(void* object) {
  if (!LibraryStarted() || !object) return;
  // This cast checks nothing, so the handle must really point to a QelObject. The dynamic_casts
  // then pick out the two kinds that may be deleted; for another kind the call does nothing.
  QelObject* target = static_cast<QelObject*>(object);
  if (dynamic_cast<CQelCmd*>(target) || dynamic_cast<CQelNet*>(target)) delete target;
}
// An alias is the same function under a second name, so a change to HttpXmlCmdRelease changes both
// exports. The target must stay defined in the same source file.
extern "C" __attribute__((alias("HttpXmlCmdRelease"), visibility("default"))) void HttpXmlNetRelease(void* object);

void HttpXmlCmdReset(HXMLCMD command) {
  GuardedVoid<CQelCmd>(command, [](CQelCmd& cmd) { cmd.Reset(); });
}

int HttpXmlCmdGetError(HXMLCMD command) {
  // A null handle has its own error number, which is also the fallback value given to Guarded.
  if (!command) return HTTPXML_ERROR_NULL_HANDLE;
  return Guarded<CQelCmd>(command, HTTPXML_ERROR_NULL_HANDLE, [](CQelCmd& cmd) { return cmd.GetError(); });
}

unsigned HttpXmlCmdGetRequestLength(HXMLCMD command) {
  return Guarded<CQelCmd>(command, 0u, [](CQelCmd& cmd) { return cmd.GetRequestLength(); });
}

BOOL HttpXmlCmdBuildXml(HXMLCMD command) {
  return Guarded<CQelCmd>(command, FALSE, [](CQelCmd& cmd) { return BOOL{cmd.BuildXml()}; });
}

BOOL HttpXmlCmdBuildRequest(HXMLCMD command) {
  return Guarded<CQelCmd>(command, FALSE, [](CQelCmd& cmd) { return BOOL{cmd.BuildRequest()}; });
}

BOOL HttpXmlCmdBuildUsbRequest(HXMLCMD command, int method, const char* path, int withEscape) {
  // A null or empty path is refused before the command is touched. The method number is passed on
  // unchecked.
  if (!path || !*path) return FALSE;
  return Guarded<CQelCmd>(command, FALSE,
                          [&](CQelCmd& cmd) { return BOOL{cmd.BuildUsbRequest(method, path, withEscape != 0)}; });
}

void HttpXmlCmdFreeBuffers(HXMLCMD command) {
  GuardedVoid<CQelCmd>(command, [](CQelCmd& cmd) { cmd.FreeBuffers(); });
}

BOOL HttpXmlCmdReadRequest(HXMLCMD command, void* buffer, unsigned size, unsigned* bytesRead) {
  // A null buffer is refused even when size is 0, unlike in HttpXmlNetRead.
  if (!buffer) return FALSE;
  return Guarded<CQelCmd>(command, FALSE, [&](CQelCmd& cmd) { return BOOL{cmd.ReadRequest(buffer, size, bytesRead)}; });
}

BOOL HttpXmlCmdParseResponse(HXMLCMD command, const void* data, unsigned length) {
  // Null data is refused even with length 0, since a string may not be built from it blindly.
  if (!data) return FALSE;
  return Guarded<CQelCmd>(command, FALSE, [&](CQelCmd& cmd) {
    // The bytes are the caller's: the parse works on its own copy.
    const std::string copy(static_cast<const char*>(data), length);
    return BOOL{cmd.ParseResponse(copy)};
  });
}

void HttpXmlCmdSetFilePath(HXMLCMD command, const char* path) {
  // The path goes on as given, so a null one reaches SetFilePath; the same holds for the name and
  // value of AddParam.
  GuardedVoid<CQelCmd>(command, [&](CQelCmd& cmd) { cmd.SetFilePath(path); });
}

void HttpXmlCmdSetFileRange(HXMLCMD command, unsigned offset, unsigned length) {
  GuardedVoid<CQelCmd>(command, [&](CQelCmd& cmd) { cmd.SetFileRange(offset, length); });
}

void HttpXmlCmdAddParam(HXMLCMD command, const char* name, const char* value) {
  GuardedVoid<CQelCmd>(command, [&](CQelCmd& cmd) { cmd.AddParam(name, value); });
}

HXMLNODE HttpXmlCmdBeginElement(HXMLCMD command, int tag) {
  // The node handle that comes back belongs to the command's tree: it must not be used after the
  // command is released, and HttpXmlCmdRelease leaves nodes alone.
  return Guarded<CQelCmd>(command, HXMLNODE{}, [&](CQelCmd& cmd) { return HandleOf(cmd.BeginElement(tag)); });
}

HXMLNODE HttpXmlCmdEndElement(HXMLCMD command) {
  return Guarded<CQelCmd>(command, HXMLNODE{}, [](CQelCmd& cmd) { return HandleOf(cmd.EndElement()); });
}

HXMLNODE HttpXmlCmdAddElement(HXMLCMD command, int tag, const char* text) {
  return Guarded<CQelCmd>(command, HXMLNODE{}, [&](CQelCmd& cmd) { return HandleOf(cmd.AddElement(tag, text)); });
}

HXMLNODE HttpXmlCmdAddElementInt(HXMLCMD command, int tag, int value) {
  return Guarded<CQelCmd>(command, HXMLNODE{}, [&](CQelCmd& cmd) { return HandleOf(cmd.AddElementInt(tag, value)); });
}

HXMLNODE HttpXmlCmdAddElementHex(HXMLCMD command, int tag, unsigned value, int format) {
  return Guarded<CQelCmd>(command, HXMLNODE{},
                          [&](CQelCmd& cmd) { return HandleOf(cmd.AddElementHex(tag, value, format)); });
}

HXMLNODE HttpXmlCmdFindFirst(HXMLCMD command, int tag) {
  return Guarded<CQelCmd>(command, HXMLNODE{}, [&](CQelCmd& cmd) { return HandleOf(cmd.FindFirst(tag)); });
}

HXMLNODE HttpXmlCmdFindNext(HXMLCMD command, int tag) {
  // The caller passes only the tag and no starting node, so the place to go on from has to come
  // from the command itself.
  return Guarded<CQelCmd>(command, HXMLNODE{}, [&](CQelCmd& cmd) { return HandleOf(cmd.FindNext(tag)); });
}

void HttpXmlCmdSetUserValue(HXMLCMD command, int value) {
  // The number is stored straight in the object, and nothing here interprets it.
  GuardedVoid<CQelCmd>(command, [&](CQelCmd& cmd) { cmd.userValue_ = value; });
}

int HttpXmlCmdGetUserValue(HXMLCMD command) {
  // The fallback is 0 as well, so a 0 does not tell a stored value from a failed call.
  return Guarded<CQelCmd>(command, 0, [](CQelCmd& cmd) { return cmd.userValue_; });
}
