#pragma once

// tavxwire: the HTTP XML command library. A command holds a request (XML elements, form
// parameters, a file) and, after a send, the device's XML reply as a tree of elements; a
// connection sends commands to one device over HTTP or HTTPS. The same command can be framed as a
// byte stream for the USB transport.
//
// Two exports are known by name only: GetHTTPXML, which fills an HttpXmlApiTable with the 56 entry
// points of ordinals 2 to 57 in slot order (slot = ordinal - 2), and HttpXmlNodeGetAttr, outside
// the table. Callers that import by ordinal link the name of the same row of kHttpXmlOrdinals.
//
// Handles are opaque pointers to the library's objects. Texts are NUL-terminated in the ANSI code
// page and copied, except the tag-name table, which the command only points to. Node handles and
// text pointers stay valid until the command's tree is cleared or the command released. A NULL
// handle is accepted everywhere and gives the function's failure result.
//
// What a caller gives is sent as it is or not at all: a path, user agent or USB request line with
// a control character, a form name with a quote or a control character and a form value holding
// the multipart boundary are refused with ERROR_INVALID_PARAMETER (87) before anything is sent. A
// download (HttpXmlNetGetToFile, HttpXmlNetReceiveToFile) replaces or extends its file only once
// the whole body came; a failed one leaves the file as it was.
#include <cstddef>
#include <utility>

#include "platform/export.h"
#include "platform/types.h"

using HXMLCMD = void*;   // a command (CQelCmd)
using HXMLNET = void*;   // a connection (CQelNet)
using HXMLNODE = void*;  // an element of a command's tree (CXmlNode)

// Error numbers of HttpXmlCmdGetError and HttpXmlNetGetError. Failures of the HTTP stack carry the
// WinINet number of the failure, failures of files the Windows number.
inline constexpr int HTTPXML_ERROR_NONE = 0;
inline constexpr int HTTPXML_ERROR_NULL_HANDLE = 6;
inline constexpr int HTTPXML_ERROR_OTHER = 13;
inline constexpr int HTTPXML_ERROR_OUT_OF_MEMORY = 14;
inline constexpr int HTTPXML_ERROR_BAD_XML = 160;
inline constexpr int HTTPXML_ERROR_TIMEOUT = 12002;
inline constexpr int HTTPXML_ERROR_CANCELLED = 12017;
inline constexpr int HTTPXML_ERROR_EMPTY_REPLY = 12031;
inline constexpr int HTTPXML_ERROR_STATUS = 12152;

// HttpXmlContentType codes (HttpXmlNetGetContentType; 0 for a type not in the table).
inline constexpr int HTTPXML_TYPE_UNKNOWN = 0;
inline constexpr int HTTPXML_TYPE_OCTET_STREAM = 1;
inline constexpr int HTTPXML_TYPE_XML = 2;
inline constexpr int HTTPXML_TYPE_HTML = 3;
inline constexpr int HTTPXML_TYPE_TEXT = 4;
inline constexpr int HTTPXML_TYPE_TIFF = 5;
inline constexpr int HTTPXML_TYPE_PDF = 6;
inline constexpr int HTTPXML_TYPE_JPEG = 7;
inline constexpr int HTTPXML_TYPE_PNG = 8;
inline constexpr int HTTPXML_TYPE_FORM = 100;
inline constexpr int HTTPXML_TYPE_MULTIPART = 101;

// Methods of HttpXmlNetSendRequest and HttpXmlCmdBuildUsbRequest.
inline constexpr int HTTPXML_METHOD_POST = 0;
inline constexpr int HTTPXML_METHOD_GET = 1;

// Flag word of a node: the text is scrambled when written.
inline constexpr int HTTPXML_NODE_ENCRYPT = 0x1;

// Format bits of HttpXmlCmdAddElementHex: low 4 bits the least number of digits, 0x100 a leading
// "x", 0x200 a "0" before it.
inline constexpr int HTTPXML_HEX_PREFIX_X = 0x100;
inline constexpr int HTTPXML_HEX_PREFIX_0 = 0x200;

// The entry points by name, for callers that link them, and their types (the slot types of the
// table below).
SUITE_EXPORT HXMLCMD HttpXmlCmdCreate(const char* const* tagNames);
SUITE_EXPORT void HttpXmlCmdRelease(void* object);
SUITE_EXPORT void HttpXmlCmdReset(HXMLCMD command);
SUITE_EXPORT int HttpXmlCmdGetError(HXMLCMD command);
SUITE_EXPORT unsigned HttpXmlCmdGetRequestLength(HXMLCMD command);
SUITE_EXPORT BOOL HttpXmlCmdBuildXml(HXMLCMD command);
SUITE_EXPORT BOOL HttpXmlCmdBuildRequest(HXMLCMD command);
SUITE_EXPORT BOOL HttpXmlCmdBuildUsbRequest(HXMLCMD command, int method, const char* path, int withEscape);
SUITE_EXPORT void HttpXmlCmdFreeBuffers(HXMLCMD command);
SUITE_EXPORT BOOL HttpXmlCmdReadRequest(HXMLCMD command, void* buffer, unsigned size, unsigned* bytesRead);
SUITE_EXPORT BOOL HttpXmlCmdParseResponse(HXMLCMD command, const void* data, unsigned length);
SUITE_EXPORT void HttpXmlCmdSetFilePath(HXMLCMD command, const char* path);
SUITE_EXPORT void HttpXmlCmdSetFileRange(HXMLCMD command, unsigned offset, unsigned length);
SUITE_EXPORT void HttpXmlCmdAddParam(HXMLCMD command, const char* name, const char* value);
SUITE_EXPORT HXMLNODE HttpXmlCmdBeginElement(HXMLCMD command, int tag);
SUITE_EXPORT HXMLNODE HttpXmlCmdEndElement(HXMLCMD command);
SUITE_EXPORT HXMLNODE HttpXmlCmdAddElement(HXMLCMD command, int tag, const char* text);
SUITE_EXPORT HXMLNODE HttpXmlCmdAddElementInt(HXMLCMD command, int tag, int value);
SUITE_EXPORT HXMLNODE HttpXmlCmdAddElementHex(HXMLCMD command, int tag, unsigned value, int format);
SUITE_EXPORT HXMLNODE HttpXmlCmdFindFirst(HXMLCMD command, int tag);
SUITE_EXPORT HXMLNODE HttpXmlCmdFindNext(HXMLCMD command, int tag);
SUITE_EXPORT HXMLNODE HttpXmlNodeGetParent(HXMLNODE node);
SUITE_EXPORT HXMLNODE HttpXmlNodeGetChild(HXMLNODE node, int index);
SUITE_EXPORT int HttpXmlNodeGetChildCount(HXMLNODE node);
SUITE_EXPORT int HttpXmlNodeGetTag(HXMLNODE node);
SUITE_EXPORT void HttpXmlNodeSetText(HXMLNODE node, const char* text);
SUITE_EXPORT const char* HttpXmlNodeGetText(HXMLNODE node);
SUITE_EXPORT BOOL HttpXmlNodeGetInt(HXMLNODE node, int* value);
SUITE_EXPORT BOOL HttpXmlNodeGetHex(HXMLNODE node, unsigned* value);
SUITE_EXPORT void HttpXmlNodeSetAttr(HXMLNODE node, const char* text);
SUITE_EXPORT int HttpXmlNodeGetFlags(HXMLNODE node);
SUITE_EXPORT void HttpXmlNodeSetEncrypt(HXMLNODE node, int on);
SUITE_EXPORT void HttpXmlCmdSetUserValue(HXMLCMD command, int value);
SUITE_EXPORT int HttpXmlCmdGetUserValue(HXMLCMD command);
SUITE_EXPORT BOOL HttpXmlSocketInit();
SUITE_EXPORT HXMLNET HttpXmlNetCreate(const char* host);
SUITE_EXPORT void HttpXmlNetRelease(void* object);
SUITE_EXPORT int HttpXmlNetGetError(HXMLNET connection);
SUITE_EXPORT void HttpXmlNetReset(HXMLNET connection);
SUITE_EXPORT BOOL HttpXmlNetGetToFile(HXMLNET connection, int port, const char* path, HXMLCMD command,
                                      const char* filePath, int append);
SUITE_EXPORT BOOL HttpXmlNetPost(HXMLNET connection, int port, const char* path, HXMLCMD command);
SUITE_EXPORT BOOL HttpXmlNetOpenSession(HXMLNET connection, int port);
SUITE_EXPORT void HttpXmlNetCloseSession(HXMLNET connection);
SUITE_EXPORT BOOL HttpXmlNetSendRequest(HXMLNET connection, int method, const char* path, HXMLCMD command);
SUITE_EXPORT BOOL HttpXmlNetRead(HXMLNET connection, void* buffer, unsigned size, int* bytesRead);
SUITE_EXPORT BOOL HttpXmlNetReceiveXml(HXMLNET connection, HXMLCMD command);
SUITE_EXPORT BOOL HttpXmlNetReceiveToFile(HXMLNET connection, const char* filePath);
SUITE_EXPORT int HttpXmlNetGetStatus(HXMLNET connection);
SUITE_EXPORT int HttpXmlNetGetContentType(HXMLNET connection);
SUITE_EXPORT int HttpXmlNetGetContentLength(HXMLNET connection);
SUITE_EXPORT void HttpXmlNetSetUserAgent(HXMLNET connection, const char* agent);
SUITE_EXPORT void HttpXmlNetSetCredentials(HXMLNET connection, const char* user, const char* password);
SUITE_EXPORT void HttpXmlNetSetTimeouts(HXMLNET connection, unsigned connectMs, unsigned retries, unsigned sendMs,
                                        unsigned receiveMs);
SUITE_EXPORT void HttpXmlNetSetAccessType(HXMLNET connection, int type);
SUITE_EXPORT void HttpXmlNetSetSecure(HXMLNET connection, int secure);
SUITE_EXPORT void HttpXmlNetSetProgressDialog(HXMLNET connection, unsigned delayMs, const char* caption,
                                              const char* message, const char* cancelText);

using PFN_HttpXmlCmdCreate = decltype(&HttpXmlCmdCreate);
using PFN_HttpXmlCmdRelease = decltype(&HttpXmlCmdRelease);
using PFN_HttpXmlCmdReset = decltype(&HttpXmlCmdReset);
using PFN_HttpXmlCmdGetError = decltype(&HttpXmlCmdGetError);
using PFN_HttpXmlCmdGetRequestLength = decltype(&HttpXmlCmdGetRequestLength);
using PFN_HttpXmlCmdBuildXml = decltype(&HttpXmlCmdBuildXml);
using PFN_HttpXmlCmdBuildRequest = decltype(&HttpXmlCmdBuildRequest);
using PFN_HttpXmlCmdBuildUsbRequest = decltype(&HttpXmlCmdBuildUsbRequest);
using PFN_HttpXmlCmdFreeBuffers = decltype(&HttpXmlCmdFreeBuffers);
using PFN_HttpXmlCmdReadRequest = decltype(&HttpXmlCmdReadRequest);
using PFN_HttpXmlCmdParseResponse = decltype(&HttpXmlCmdParseResponse);
using PFN_HttpXmlCmdSetFilePath = decltype(&HttpXmlCmdSetFilePath);
using PFN_HttpXmlCmdSetFileRange = decltype(&HttpXmlCmdSetFileRange);
using PFN_HttpXmlCmdAddParam = decltype(&HttpXmlCmdAddParam);
using PFN_HttpXmlCmdBeginElement = decltype(&HttpXmlCmdBeginElement);
using PFN_HttpXmlCmdEndElement = decltype(&HttpXmlCmdEndElement);
using PFN_HttpXmlCmdAddElement = decltype(&HttpXmlCmdAddElement);
using PFN_HttpXmlCmdAddElementInt = decltype(&HttpXmlCmdAddElementInt);
using PFN_HttpXmlCmdAddElementHex = decltype(&HttpXmlCmdAddElementHex);
using PFN_HttpXmlCmdFindFirst = decltype(&HttpXmlCmdFindFirst);
using PFN_HttpXmlCmdFindNext = decltype(&HttpXmlCmdFindNext);
using PFN_HttpXmlNodeGetParent = decltype(&HttpXmlNodeGetParent);
using PFN_HttpXmlNodeGetChild = decltype(&HttpXmlNodeGetChild);
using PFN_HttpXmlNodeGetChildCount = decltype(&HttpXmlNodeGetChildCount);
using PFN_HttpXmlNodeGetTag = decltype(&HttpXmlNodeGetTag);
using PFN_HttpXmlNodeSetText = decltype(&HttpXmlNodeSetText);
using PFN_HttpXmlNodeGetText = decltype(&HttpXmlNodeGetText);
using PFN_HttpXmlNodeGetInt = decltype(&HttpXmlNodeGetInt);
using PFN_HttpXmlNodeGetHex = decltype(&HttpXmlNodeGetHex);
using PFN_HttpXmlNodeSetAttr = decltype(&HttpXmlNodeSetAttr);
using PFN_HttpXmlNodeGetFlags = decltype(&HttpXmlNodeGetFlags);
using PFN_HttpXmlNodeSetEncrypt = decltype(&HttpXmlNodeSetEncrypt);
using PFN_HttpXmlCmdSetUserValue = decltype(&HttpXmlCmdSetUserValue);
using PFN_HttpXmlCmdGetUserValue = decltype(&HttpXmlCmdGetUserValue);
using PFN_HttpXmlSocketInit = decltype(&HttpXmlSocketInit);
using PFN_HttpXmlNetCreate = decltype(&HttpXmlNetCreate);
using PFN_HttpXmlNetRelease = decltype(&HttpXmlNetRelease);
using PFN_HttpXmlNetGetError = decltype(&HttpXmlNetGetError);
using PFN_HttpXmlNetReset = decltype(&HttpXmlNetReset);
using PFN_HttpXmlNetGetToFile = decltype(&HttpXmlNetGetToFile);
using PFN_HttpXmlNetPost = decltype(&HttpXmlNetPost);
using PFN_HttpXmlNetOpenSession = decltype(&HttpXmlNetOpenSession);
using PFN_HttpXmlNetCloseSession = decltype(&HttpXmlNetCloseSession);
using PFN_HttpXmlNetSendRequest = decltype(&HttpXmlNetSendRequest);
using PFN_HttpXmlNetRead = decltype(&HttpXmlNetRead);
using PFN_HttpXmlNetReceiveXml = decltype(&HttpXmlNetReceiveXml);
using PFN_HttpXmlNetReceiveToFile = decltype(&HttpXmlNetReceiveToFile);
using PFN_HttpXmlNetGetStatus = decltype(&HttpXmlNetGetStatus);
using PFN_HttpXmlNetGetContentType = decltype(&HttpXmlNetGetContentType);
using PFN_HttpXmlNetGetContentLength = decltype(&HttpXmlNetGetContentLength);
using PFN_HttpXmlNetSetUserAgent = decltype(&HttpXmlNetSetUserAgent);
using PFN_HttpXmlNetSetCredentials = decltype(&HttpXmlNetSetCredentials);
using PFN_HttpXmlNetSetTimeouts = decltype(&HttpXmlNetSetTimeouts);
using PFN_HttpXmlNetSetAccessType = decltype(&HttpXmlNetSetAccessType);
using PFN_HttpXmlNetSetSecure = decltype(&HttpXmlNetSetSecure);
using PFN_HttpXmlNetSetProgressDialog = decltype(&HttpXmlNetSetProgressDialog);

// The 56 entry points in ordinal order. Slot 36 holds the same function as slot 1 (release of a
// command or a connection); slot 49 the same as slot 23 (a node's child count, a connection's
// content length).
struct HttpXmlApiTable {
  PFN_HttpXmlCmdCreate HttpXmlCmdCreate;                        // 0, ordinal 2
  PFN_HttpXmlCmdRelease HttpXmlCmdRelease;                      // 1
  PFN_HttpXmlCmdReset HttpXmlCmdReset;                          // 2
  PFN_HttpXmlCmdGetError HttpXmlCmdGetError;                    // 3
  PFN_HttpXmlCmdGetRequestLength HttpXmlCmdGetRequestLength;    // 4
  PFN_HttpXmlCmdBuildXml HttpXmlCmdBuildXml;                    // 5
  PFN_HttpXmlCmdBuildRequest HttpXmlCmdBuildRequest;            // 6
  PFN_HttpXmlCmdBuildUsbRequest HttpXmlCmdBuildUsbRequest;      // 7
  PFN_HttpXmlCmdFreeBuffers HttpXmlCmdFreeBuffers;              // 8
  PFN_HttpXmlCmdReadRequest HttpXmlCmdReadRequest;              // 9
  PFN_HttpXmlCmdParseResponse HttpXmlCmdParseResponse;          // 10
  PFN_HttpXmlCmdSetFilePath HttpXmlCmdSetFilePath;              // 11
  PFN_HttpXmlCmdSetFileRange HttpXmlCmdSetFileRange;            // 12
  PFN_HttpXmlCmdAddParam HttpXmlCmdAddParam;                    // 13
  PFN_HttpXmlCmdBeginElement HttpXmlCmdBeginElement;            // 14
  PFN_HttpXmlCmdEndElement HttpXmlCmdEndElement;                // 15
  PFN_HttpXmlCmdAddElement HttpXmlCmdAddElement;                // 16
  PFN_HttpXmlCmdAddElementInt HttpXmlCmdAddElementInt;          // 17
  PFN_HttpXmlCmdAddElementHex HttpXmlCmdAddElementHex;          // 18
  PFN_HttpXmlCmdFindFirst HttpXmlCmdFindFirst;                  // 19
  PFN_HttpXmlCmdFindNext HttpXmlCmdFindNext;                    // 20
  PFN_HttpXmlNodeGetParent HttpXmlNodeGetParent;                // 21
  PFN_HttpXmlNodeGetChild HttpXmlNodeGetChild;                  // 22
  PFN_HttpXmlNodeGetChildCount HttpXmlNodeGetChildCount;        // 23
  PFN_HttpXmlNodeGetTag HttpXmlNodeGetTag;                      // 24
  PFN_HttpXmlNodeSetText HttpXmlNodeSetText;                    // 25
  PFN_HttpXmlNodeGetText HttpXmlNodeGetText;                    // 26
  PFN_HttpXmlNodeGetInt HttpXmlNodeGetInt;                      // 27
  PFN_HttpXmlNodeGetHex HttpXmlNodeGetHex;                      // 28
  PFN_HttpXmlNodeSetAttr HttpXmlNodeSetAttr;                    // 29
  PFN_HttpXmlNodeGetFlags HttpXmlNodeGetFlags;                  // 30
  PFN_HttpXmlNodeSetEncrypt HttpXmlNodeSetEncrypt;              // 31
  PFN_HttpXmlCmdSetUserValue HttpXmlCmdSetUserValue;            // 32
  PFN_HttpXmlCmdGetUserValue HttpXmlCmdGetUserValue;            // 33
  PFN_HttpXmlSocketInit HttpXmlSocketInit;                      // 34
  PFN_HttpXmlNetCreate HttpXmlNetCreate;                        // 35
  PFN_HttpXmlNetRelease HttpXmlNetRelease;                      // 36
  PFN_HttpXmlNetGetError HttpXmlNetGetError;                    // 37
  PFN_HttpXmlNetReset HttpXmlNetReset;                          // 38
  PFN_HttpXmlNetGetToFile HttpXmlNetGetToFile;                  // 39
  PFN_HttpXmlNetPost HttpXmlNetPost;                            // 40
  PFN_HttpXmlNetOpenSession HttpXmlNetOpenSession;              // 41
  PFN_HttpXmlNetCloseSession HttpXmlNetCloseSession;            // 42
  PFN_HttpXmlNetSendRequest HttpXmlNetSendRequest;              // 43
  PFN_HttpXmlNetRead HttpXmlNetRead;                            // 44
  PFN_HttpXmlNetReceiveXml HttpXmlNetReceiveXml;                // 45
  PFN_HttpXmlNetReceiveToFile HttpXmlNetReceiveToFile;          // 46
  PFN_HttpXmlNetGetStatus HttpXmlNetGetStatus;                  // 47
  PFN_HttpXmlNetGetContentType HttpXmlNetGetContentType;        // 48
  PFN_HttpXmlNetGetContentLength HttpXmlNetGetContentLength;    // 49
  PFN_HttpXmlNetSetUserAgent HttpXmlNetSetUserAgent;            // 50
  PFN_HttpXmlNetSetCredentials HttpXmlNetSetCredentials;        // 51
  PFN_HttpXmlNetSetTimeouts HttpXmlNetSetTimeouts;              // 52
  PFN_HttpXmlNetSetAccessType HttpXmlNetSetAccessType;          // 53
  PFN_HttpXmlNetSetSecure HttpXmlNetSetSecure;                  // 54
  PFN_HttpXmlNetSetProgressDialog HttpXmlNetSetProgressDialog;  // 55, ordinal 57
};

inline constexpr std::size_t kHttpXmlApiSlots = 56;
static_assert(sizeof(HttpXmlApiTable) == kHttpXmlApiSlots * sizeof(void*));
static_assert(sizeof(HttpXmlApiTable) == 448, "64-bit table");
static_assert(offsetof(HttpXmlApiTable, HttpXmlNodeGetChildCount) == 23 * sizeof(void*));
static_assert(offsetof(HttpXmlApiTable, HttpXmlNetRelease) == 36 * sizeof(void*));
static_assert(offsetof(HttpXmlApiTable, HttpXmlNetSetProgressDialog) == 55 * sizeof(void*));

// Fills the caller's table (byteSize must be sizeof(HttpXmlApiTable)) and returns 1; 0 and nothing
// written for a NULL table, another size, or a library that could not start.
SUITE_EXPORT int GetHTTPXML(HttpXmlApiTable* table, unsigned byteSize);
using PFN_GetHTTPXML = decltype(&GetHTTPXML);

// Known by name only, outside the table: the attribute text of an element's start tag as the reply
// was parsed (raw, for example `href="/a.jpg" class="x"`); "" when it had none; NULL for a NULL node.
SUITE_EXPORT const char* HttpXmlNodeGetAttr(HXMLNODE node);
using PFN_HttpXmlNodeGetAttr = decltype(&HttpXmlNodeGetAttr);

namespace xwire {

// The library's objects owned by their callers, through the table that made them: a command or a
// connection is released, an open session closed, when its owner goes. Owners move, never copy.
// A table whose library could not start has no entries: nothing is made then (an empty owner).
template <auto Release>
class XmlHandle {
 public:
  XmlHandle() = default;
  XmlHandle(const HttpXmlApiTable& api, void* handle) : api_(&api), handle_(handle) {}
  XmlHandle(XmlHandle&& other) noexcept : api_(other.api_), handle_(std::exchange(other.handle_, nullptr)) {}
  XmlHandle& operator=(XmlHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      api_ = other.api_;
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ~XmlHandle() { Reset(); }

  void* get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  const HttpXmlApiTable& Api() const { return *api_; }
  void Reset() {
    if (handle_) (api_->*Release)(std::exchange(handle_, nullptr));
  }

 private:
  const HttpXmlApiTable* api_ = nullptr;
  void* handle_ = nullptr;
};

using XmlCommand = XmlHandle<&HttpXmlApiTable::HttpXmlCmdRelease>;
using XmlConnection = XmlHandle<&HttpXmlApiTable::HttpXmlNetRelease>;

// A command made with the element-name table `tagNames` (kept by pointer, as HttpXmlCmdCreate
// does), and a connection to `host`.
inline XmlCommand CreateXmlCommand(const HttpXmlApiTable& api, const char* const* tagNames) {
  return api.HttpXmlCmdCreate ? XmlCommand(api, api.HttpXmlCmdCreate(tagNames)) : XmlCommand();
}
inline XmlConnection CreateXmlConnection(const HttpXmlApiTable& api, const char* host) {
  return api.HttpXmlNetCreate ? XmlConnection(api, api.HttpXmlNetCreate(host)) : XmlConnection();
}

// A session of a connection to one port, open from HttpXmlNetOpenSession until the owner goes or
// closes it. The connection must outlive the session.
class XmlSession {
 public:
  XmlSession() = default;
  XmlSession(const XmlConnection& connection, int port)
      : api_(connection ? &connection.Api() : nullptr),
        connection_(connection.get()),
        open_(connection && api_->HttpXmlNetOpenSession(connection_, port) != 0) {}
  XmlSession(XmlSession&& other) noexcept
      : api_(other.api_), connection_(other.connection_), open_(std::exchange(other.open_, false)) {}
  XmlSession& operator=(XmlSession&& other) noexcept {
    if (this != &other) {
      Close();
      api_ = other.api_;
      connection_ = other.connection_;
      open_ = std::exchange(other.open_, false);
    }
    return *this;
  }
  ~XmlSession() { Close(); }

  bool IsOpen() const { return open_; }
  void Close() {
    if (std::exchange(open_, false)) api_->HttpXmlNetCloseSession(connection_);
  }

 private:
  const HttpXmlApiTable* api_ = nullptr;
  HXMLNET connection_ = nullptr;
  bool open_ = false;
};

// The table of the library a caller links (filled once; empty when the library could not start).
inline const HttpXmlApiTable& LinkedXmlApi() {
  static const HttpXmlApiTable table = [] {
    HttpXmlApiTable filled{};
    GetHTTPXML(&filled, sizeof filled);
    return filled;
  }();
  return table;
}

}  // namespace xwire

// The ordinal of every entry point; slot = ordinal - 2.
struct HttpXmlOrdinal {
  unsigned ordinal;
  const char* name;
};

inline constexpr HttpXmlOrdinal kHttpXmlOrdinals[] = {
    {2, "HttpXmlCmdCreate"},
    {3, "HttpXmlCmdRelease"},
    {4, "HttpXmlCmdReset"},
    {5, "HttpXmlCmdGetError"},
    {6, "HttpXmlCmdGetRequestLength"},
    {7, "HttpXmlCmdBuildXml"},
    {8, "HttpXmlCmdBuildRequest"},
    {9, "HttpXmlCmdBuildUsbRequest"},
    {10, "HttpXmlCmdFreeBuffers"},
    {11, "HttpXmlCmdReadRequest"},
    {12, "HttpXmlCmdParseResponse"},
    {13, "HttpXmlCmdSetFilePath"},
    {14, "HttpXmlCmdSetFileRange"},
    {15, "HttpXmlCmdAddParam"},
    {16, "HttpXmlCmdBeginElement"},
    {17, "HttpXmlCmdEndElement"},
    {18, "HttpXmlCmdAddElement"},
    {19, "HttpXmlCmdAddElementInt"},
    {20, "HttpXmlCmdAddElementHex"},
    {21, "HttpXmlCmdFindFirst"},
    {22, "HttpXmlCmdFindNext"},
    {23, "HttpXmlNodeGetParent"},
    {24, "HttpXmlNodeGetChild"},
    {25, "HttpXmlNodeGetChildCount"},
    {26, "HttpXmlNodeGetTag"},
    {27, "HttpXmlNodeSetText"},
    {28, "HttpXmlNodeGetText"},
    {29, "HttpXmlNodeGetInt"},
    {30, "HttpXmlNodeGetHex"},
    {31, "HttpXmlNodeSetAttr"},
    {32, "HttpXmlNodeGetFlags"},
    {33, "HttpXmlNodeSetEncrypt"},
    {34, "HttpXmlCmdSetUserValue"},
    {35, "HttpXmlCmdGetUserValue"},
    {36, "HttpXmlSocketInit"},
    {37, "HttpXmlNetCreate"},
    {38, "HttpXmlNetRelease"},
    {39, "HttpXmlNetGetError"},
    {40, "HttpXmlNetReset"},
    {41, "HttpXmlNetGetToFile"},
    {42, "HttpXmlNetPost"},
    {43, "HttpXmlNetOpenSession"},
    {44, "HttpXmlNetCloseSession"},
    {45, "HttpXmlNetSendRequest"},
    {46, "HttpXmlNetRead"},
    {47, "HttpXmlNetReceiveXml"},
    {48, "HttpXmlNetReceiveToFile"},
    {49, "HttpXmlNetGetStatus"},
    {50, "HttpXmlNetGetContentType"},
    {51, "HttpXmlNetGetContentLength"},
    {52, "HttpXmlNetSetUserAgent"},
    {53, "HttpXmlNetSetCredentials"},
    {54, "HttpXmlNetSetTimeouts"},
    {55, "HttpXmlNetSetAccessType"},
    {56, "HttpXmlNetSetSecure"},
    {57, "HttpXmlNetSetProgressDialog"},
};
static_assert(sizeof(kHttpXmlOrdinals) / sizeof(kHttpXmlOrdinals[0]) == kHttpXmlApiSlots);

// The export name of an ordinal, or nullptr for one that is not assigned.
constexpr const char* HttpXmlExportName(unsigned ordinal) {
  for (const auto& row : kHttpXmlOrdinals)
    if (row.ordinal == ordinal) return row.name;
  return nullptr;
}
