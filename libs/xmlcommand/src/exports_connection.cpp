// The connection entry points of the table (ordinals 36 to 57).
#include "exports_guard.h"
#include "tavxwire/tavxwire.h"

// Sockets need no start-up here.
BOOL HttpXmlSocketInit() { return LibraryStarted() ? TRUE : FALSE; }

// A missing or empty host is refused before anything is built. The caller owns the handle and
// gives it back through HttpXmlNetRelease, which shares its code with HttpXmlCmdRelease.
HXMLNET HttpXmlNetCreate(const char* host) {
  if (!LibraryStarted() || !host || !*host) return nullptr;
  return platform::GuardExport([&] { return HandleOf(new CQelNet(host)); },
                               platform::FailWith(HXMLNET{nullptr}, ERROR_OUTOFMEMORY));
}

int HttpXmlNetGetError(HXMLNET connection) {
  // Answered here, before Guarded, with the same number that Guarded gets as its fallback.
  if (!connection) return HTTPXML_ERROR_NULL_HANDLE;
  return Guarded<CQelNet>(connection, HTTPXML_ERROR_NULL_HANDLE, [](CQelNet& net) { return net.GetError(); });
}

void HttpXmlNetReset(HXMLNET connection) {
  GuardedVoid<CQelNet>(connection, [](CQelNet& net) { net.Reset(); });
}

BOOL HttpXmlNetGetToFile(HXMLNET connection, int port, const char* path, HXMLCMD command, const char* filePath,
                         int append) {
  return Guarded<CQelNet>(connection, FALSE, [&](CQelNet& net) {
    // The command goes on as a pointer, and nothing here refuses a null one. Any append value
    // other than 0 counts as true.
    return BOOL{net.GetToFile(port, path, ObjectOf<CQelCmd>(command), filePath, append != 0)};
  });
}

BOOL HttpXmlNetPost(HXMLNET connection, int port, const char* path, HXMLCMD command) {
  // Post takes a reference, so the command is resolved and tested before the guarded call; a null
  // handle or a null result from ObjectOf ends in FALSE and is never dereferenced.
  CQelCmd* cmd = command ? ObjectOf<CQelCmd>(command) : nullptr;
  if (!cmd) return FALSE;
  return Guarded<CQelNet>(connection, FALSE, [&](CQelNet& net) { return BOOL{net.Post(port, path, *cmd)}; });
}

BOOL HttpXmlNetOpenSession(HXMLNET connection, int port) {
  return Guarded<CQelNet>(connection, FALSE, [&](CQelNet& net) { return BOOL{net.OpenSession(port)}; });
}

void HttpXmlNetCloseSession(HXMLNET connection) {
  GuardedVoid<CQelNet>(connection, [](CQelNet& net) { net.CloseSession(); });
}

BOOL HttpXmlNetSendRequest(HXMLNET connection, int method, const char* path, HXMLCMD command) {
  // Unlike Post, this passes the command as a pointer without a test here, so a request without a
  // usable command still reaches SendRequest.
  return Guarded<CQelNet>(
      connection, FALSE, [&](CQelNet& net) { return BOOL{net.SendRequest(method, path, ObjectOf<CQelCmd>(command))}; });
}

BOOL HttpXmlNetRead(HXMLNET connection, void* buffer, unsigned size, int* bytesRead) {
  // A null buffer is accepted only together with size 0.
  if (!buffer && size != 0) return FALSE;
  return Guarded<CQelNet>(connection, FALSE, [&](CQelNet& net) { return BOOL{net.Read(buffer, size, bytesRead)}; });
}

BOOL HttpXmlNetReceiveXml(HXMLNET connection, HXMLCMD command) {
  // ReceiveXml fills a command by reference, so it needs the same test as HttpXmlNetPost.
  CQelCmd* cmd = command ? ObjectOf<CQelCmd>(command) : nullptr;
  if (!cmd) return FALSE;
  return Guarded<CQelNet>(connection, FALSE, [&](CQelNet& net) { return BOOL{net.ReceiveXml(*cmd)}; });
}

BOOL HttpXmlNetReceiveToFile(HXMLNET connection, const char* filePath) {
  return Guarded<CQelNet>(connection, FALSE, [&](CQelNet& net) { return BOOL{net.ReceiveToFile(filePath)}; });
}

int HttpXmlNetGetStatus(HXMLNET connection) {
  // 404 is the answer for a null handle and also the fallback, so a 404 alone does not prove that
  // a server sent it.
  if (!connection) return 404;
  return Guarded<CQelNet>(connection, 404, [](CQelNet& net) { return net.GetStatus(); });
}

int HttpXmlNetGetContentType(HXMLNET connection) {
  // The fallback is a plain 0 for a null handle too, with no separate test as in
  // HttpXmlNetGetStatus.
  return Guarded<CQelNet>(connection, 0, [](CQelNet& net) { return net.GetContentType(); });
}

void HttpXmlNetSetUserAgent(HXMLNET connection, const char* agent) {
  GuardedVoid<CQelNet>(connection, [&](CQelNet& net) { net.SetUserAgent(agent); });
}

void HttpXmlNetSetCredentials(HXMLNET connection, const char* user, const char* password) {
  GuardedVoid<CQelNet>(connection, [&](CQelNet& net) { net.SetCredentials(user, password); });
}

void HttpXmlNetSetTimeouts(HXMLNET connection, unsigned connectMs, unsigned retries, unsigned sendMs,
                           unsigned receiveMs) {
  // The retries lengthen the connect limit that CheckSessionTime applies: 10000 ms with 2 retries
  // gives (2 + 1) * 10000 = 30000 ms. The send and receive limits are used as they are.
  GuardedVoid<CQelNet>(connection, [&](CQelNet& net) { net.SetTimeouts(connectMs, retries, sendMs, receiveMs); });
}

void HttpXmlNetSetAccessType(HXMLNET connection, int type) {
  GuardedVoid<CQelNet>(connection, [&](CQelNet& net) { net.SetAccessType(type); });
}

void HttpXmlNetSetSecure(HXMLNET connection, int secure) {
  // The number is passed on as it is, not turned into a bool here as append is in
  // HttpXmlNetGetToFile.
  GuardedVoid<CQelNet>(connection, [&](CQelNet& net) { net.SetSecure(secure); });
}

void HttpXmlNetSetProgressDialog(HXMLNET connection, unsigned delayMs, const char* caption, const char* message,
                                 const char* cancelText) {
  // The three texts are handed on as bare pointers without a null test.
  GuardedVoid<CQelNet>(connection, [&](CQelNet& net) { net.SetProgressDialog(delayMs, caption, message, cancelText); });
}
