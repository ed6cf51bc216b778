// The node entry points of the table (ordinals 23 to 33).
#include <string_view>

#include "exports_guard.h"
#include "number_text.h"
#include "tavxwire/tavxwire.h"

HXMLNODE HttpXmlNodeGetParent(HXMLNODE node) {
  return Guarded<CXmlNode>(node, HXMLNODE{}, [](CXmlNode& n) { return HandleOf(n.parent_); });
}

HXMLNODE HttpXmlNodeGetChild(HXMLNODE node, int index) {
  return Guarded<CXmlNode>(node, HXMLNODE{}, [&](CXmlNode& n) {
    // A negative index must be caught before the cast: -1 as std::size_t would become the largest
    // index there is.
    return index < 0 ? HXMLNODE{} : HandleOf(n.Child(static_cast<std::size_t>(index)));
  });
}

// One function for ordinals 25 and 51: the count kept by a node (its children) or a connection
// (the announced content length).
int HttpXmlNodeGetChildCount(HXMLNODE node) {
  // The guard asks for QelObject, the common base, so connection handles pass as well; asking for
  // CXmlNode would turn them into the failure result 0.
  return Guarded<QelObject>(node, 0, [](QelObject& object) { return object.GetCountField(); });
}
// Binds a second exported symbol to the same code, which works because both functions take one
// handle and return int.
extern "C" __attribute__((alias("HttpXmlNodeGetChildCount"), visibility("default"))) int HttpXmlNetGetContentLength(
    HXMLNET connection);

int HttpXmlNodeGetTag(HXMLNODE node) {
  return Guarded<CXmlNode>(node, -1, [](CXmlNode& n) { return n.tag_; });
}

void HttpXmlNodeSetText(HXMLNODE node, const char* text) {
  GuardedVoid<CXmlNode>(node, [&](CXmlNode& n) { n.text_ = text ? text : ""; });
}

const char* HttpXmlNodeGetText(HXMLNODE node) {
  // The pointer leads into the node's own string, so it holds only until the text is next set or
  // the node is destroyed.
  return Guarded<CXmlNode>(node, static_cast<const char*>(nullptr), [](CXmlNode& n) { return n.text_.c_str(); });
}

BOOL HttpXmlNodeGetInt(HXMLNODE node, int* value) {
  return Guarded<CXmlNode>(node, FALSE, [&](CXmlNode& n) {
    int parsed = 0;
    // Parsing goes into a local, so on failure, for instance with the text "12a", the caller's
    // *value keeps what it had.
    if (!value || !xwire::ParseDecimalText(n.text_, parsed)) return FALSE;
    *value = parsed;
    return TRUE;
  });
}

BOOL HttpXmlNodeGetHex(HXMLNODE node, unsigned* value) {
  return Guarded<CXmlNode>(node, FALSE, [&](CXmlNode& n) {
    unsigned parsed = 0;
    if (!value || !xwire::ParseHexText(n.text_, parsed)) return FALSE;
    *value = parsed;
    return TRUE;
  });
}

void HttpXmlNodeSetAttr(HXMLNODE node, const char* text) {
  GuardedVoid<CXmlNode>(node, [&](CXmlNode& n) { n.attr_ = text ? text : ""; });
}

const char* HttpXmlNodeGetAttr(HXMLNODE node) {
  return Guarded<CXmlNode>(node, static_cast<const char*>(nullptr), [](CXmlNode& n) { return n.attr_.c_str(); });
}

int HttpXmlNodeGetFlags(HXMLNODE node) {
  return Guarded<CXmlNode>(node, 0, [](CXmlNode& n) { return n.flags_; });
}

void HttpXmlNodeSetEncrypt(HXMLNODE node, int on) {
  GuardedVoid<CXmlNode>(node, [&](CXmlNode& n) {
    // A nonzero `on` sets the bit and 0 clears it; the other bits of flags_ stay as they are.
    if (on)
      n.flags_ |= kNodeEncrypt;
    else
      n.flags_ &= ~kNodeEncrypt;
  });
}
