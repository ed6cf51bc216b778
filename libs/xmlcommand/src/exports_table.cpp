// GetHTTPXML: the caller's HttpXmlApiTable filled with the entry points in slot order.
#include <cstring>

#include "exports_guard.h"
#include "tavxwire/tavxwire.h"

// Fills the table only when byteSize matches this build's structure exactly, so a caller compiled
// against a layout of another size gets 0 and an untouched table. LibraryStarted comes last, so
// ERROR_DLL_INIT_FAILED is set only for a call whose arguments were acceptable.
int GetHTTPXML(HttpXmlApiTable* table, unsigned byteSize) {
  if (!table || byteSize != sizeof(HttpXmlApiTable) || !LibraryStarted()) return 0;
  // The initializers below go to the slots by position, not by name. A new entry point has to
  // stand at the place of its slot; HttpXmlNodeSetText and HttpXmlNodeSetAttr, for example, share
  // a signature, so swapping them would compile and misdirect callers.
  std::memset(static_cast<void*>(table), 0, sizeof *table);
  *table = HttpXmlApiTable{
      HttpXmlCmdCreate,
      HttpXmlCmdRelease,
      HttpXmlCmdReset,
      HttpXmlCmdGetError,
      HttpXmlCmdGetRequestLength,
      HttpXmlCmdBuildXml,
      HttpXmlCmdBuildRequest,
      HttpXmlCmdBuildUsbRequest,
      HttpXmlCmdFreeBuffers,
      HttpXmlCmdReadRequest,
      HttpXmlCmdParseResponse,
      HttpXmlCmdSetFilePath,
      HttpXmlCmdSetFileRange,
      HttpXmlCmdAddParam,
      HttpXmlCmdBeginElement,
      HttpXmlCmdEndElement,
      HttpXmlCmdAddElement,
      HttpXmlCmdAddElementInt,
      HttpXmlCmdAddElementHex,
      HttpXmlCmdFindFirst,
      HttpXmlCmdFindNext,
      HttpXmlNodeGetParent,
      HttpXmlNodeGetChild,
      HttpXmlNodeGetChildCount,
      HttpXmlNodeGetTag,
      HttpXmlNodeSetText,
      HttpXmlNodeGetText,
      HttpXmlNodeGetInt,
      HttpXmlNodeGetHex,
      HttpXmlNodeSetAttr,
      HttpXmlNodeGetFlags,
      HttpXmlNodeSetEncrypt,
      HttpXmlCmdSetUserValue,
      HttpXmlCmdGetUserValue,
      HttpXmlSocketInit,
      HttpXmlNetCreate,
      HttpXmlNetRelease,
      HttpXmlNetGetError,
      HttpXmlNetReset,
      HttpXmlNetGetToFile,
      HttpXmlNetPost,
      HttpXmlNetOpenSession,
      HttpXmlNetCloseSession,
      HttpXmlNetSendRequest,
      HttpXmlNetRead,
      HttpXmlNetReceiveXml,
      HttpXmlNetReceiveToFile,
      HttpXmlNetGetStatus,
      HttpXmlNetGetContentType,
      HttpXmlNetGetContentLength,
      HttpXmlNetSetUserAgent,
      HttpXmlNetSetCredentials,
      HttpXmlNetSetTimeouts,
      HttpXmlNetSetAccessType,
      HttpXmlNetSetSecure,
      HttpXmlNetSetProgressDialog,
  };
  return 1;
}
