// The table GetHTTPXML hands out, and what every entry does with a NULL handle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/module.h"
#include "platform_testing/fresh_root.h"
#include "tavxwire/tavxwire.h"
#include "xwire_library.h"

namespace {

using xwire_testing::Api;

// The table is prefilled with a pattern so that a refused call that still wrote zeros or pointers
// would show up in the comparison with the untouched copy.
TEST(ApiTableTest, FillsOnlyATableOfThisBuildsSize) {
  HttpXmlApiTable table;
  std::memset(&table, 0xAB, sizeof table);
  const HttpXmlApiTable untouched = table;
  EXPECT_EQ(xwire_testing::GetHttpXml()(&table, 224), 0);
  EXPECT_EQ(std::memcmp(&table, &untouched, sizeof table), 0);
  EXPECT_EQ(xwire_testing::GetHttpXml()(nullptr, sizeof table), 0);
  EXPECT_EQ(xwire_testing::GetHttpXml()(&table, sizeof table), 1);
  EXPECT_EQ(std::memcmp(&table, &Api(), sizeof table), 0) << "every call fills the same entries";
}

// Reads the table as a flat array of pointers in which ordinal n sits at slot n - 2, so ordinal 2
// is slot 0 and ordinal 57 is slot 55. Moving or inserting an entry shifts the ones behind it and
// breaks this match.
TEST(ApiTableTest, SlotsFollowTheOrdinalsAndShareTheirFunctions) {
  HMODULE module = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), "tavxwire.dll");
  ASSERT_NE(module, nullptr);
  const auto* slots = reinterpret_cast<void* const*>(&Api());
  for (const HttpXmlOrdinal& row : kHttpXmlOrdinals) {
    EXPECT_EQ(slots[row.ordinal - 2], GetProcAddress(module, row.name)) << row.name;
  }
  // Two pairs of ordinals share one function: 38 with 3, and 51 with 25.
  EXPECT_EQ(slots[36], slots[1]);
  EXPECT_EQ(slots[49], slots[23]);
  EXPECT_STREQ(HttpXmlExportName(57), "HttpXmlNetSetProgressDialog");
  EXPECT_EQ(HttpXmlExportName(1), nullptr);
  FreeLibrary(module);
}

// The result for a NULL handle differs by function: an error number, 404, -1, a null pointer or 0.
// Callers may depend on each of them, so they are pinned one by one.
TEST(ApiTableTest, NullHandlesGiveTheDocumentedResults) {
  const HttpXmlApiTable& api = Api();
  EXPECT_EQ(api.HttpXmlCmdGetError(nullptr), HTTPXML_ERROR_NULL_HANDLE);
  EXPECT_EQ(api.HttpXmlNetGetError(nullptr), HTTPXML_ERROR_NULL_HANDLE);
  EXPECT_EQ(api.HttpXmlNetGetStatus(nullptr), 404);
  EXPECT_EQ(api.HttpXmlNodeGetTag(nullptr), -1);
  EXPECT_EQ(api.HttpXmlNodeGetText(nullptr), nullptr);
  EXPECT_EQ(api.HttpXmlNodeGetChildCount(nullptr), 0);
  EXPECT_EQ(api.HttpXmlCmdGetRequestLength(nullptr), 0u);
  EXPECT_EQ(api.HttpXmlCmdBuildRequest(nullptr), 0);
  EXPECT_EQ(api.HttpXmlNetPost(nullptr, 80, "/x", nullptr), 0);
  EXPECT_EQ(api.HttpXmlNetCreate(nullptr), nullptr);
  EXPECT_EQ(api.HttpXmlNetCreate(""), nullptr);
  // These two calls return nothing to compare; coming back without a crash is the whole check.
  api.HttpXmlCmdRelease(nullptr);
  api.HttpXmlNetSetTimeouts(nullptr, 1, 2, 3, 4);
  EXPECT_EQ(api.HttpXmlSocketInit(), 1);
}

// Because the slots share functions, the function itself has to find out at run time whether it
// was given a command, a node or a connection.
TEST(ApiTableTest, OneReleaseAndOneCountFunctionServeCommandsAndConnections) {
  const HttpXmlApiTable& api = Api();
  static const char* const kTags[] = {"A", "B", nullptr};
  HXMLCMD command = api.HttpXmlCmdCreate(kTags);
  HXMLNET connection = api.HttpXmlNetCreate("127.0.0.1");
  ASSERT_NE(command, nullptr);
  ASSERT_NE(connection, nullptr);
  HXMLNODE a = api.HttpXmlCmdBeginElement(command, 0);
  // A null text still creates an element; its text reads back as "" below, and it counts as the
  // first of the two children.
  api.HttpXmlCmdAddElement(command, 1, nullptr);
  api.HttpXmlCmdAddElement(command, 1, "x");
  EXPECT_EQ(api.HttpXmlNetGetContentLength(a), 2) << "slot 49 on a node counts its children";
  EXPECT_EQ(api.HttpXmlNodeGetChildCount(connection), 0) << "slot 23 on a connection: its content length";
  EXPECT_STREQ(api.HttpXmlNodeGetText(api.HttpXmlNodeGetChild(a, 0)), "");
  EXPECT_EQ(api.HttpXmlNodeGetChild(a, 2), nullptr);
  EXPECT_EQ(api.HttpXmlNodeGetChild(a, -1), nullptr);
  EXPECT_EQ(api.HttpXmlCmdBeginElement(command, 2), nullptr) << "a code equal to the table's length";
  api.HttpXmlCmdRelease(a);  // a node is not the caller's to free: ignored
  EXPECT_EQ(api.HttpXmlNodeGetChildCount(a), 2);
  // Each handle is released through the other kind's function on purpose. The node belongs to the
  // command and must not be used after this.
  api.HttpXmlNetRelease(command);
  api.HttpXmlCmdRelease(connection);
}

// Follows one node through its text forms: 26 is stored as "0x001A", which reads back as hex but
// not as a decimal integer, while "+12" reads as 12.
TEST(ApiTableTest, NodeFunctionsReadAndMarkTexts) {
  const HttpXmlApiTable& api = Api();
  static const char* const kTags[] = {"N", nullptr};
  xwire_testing::Command command(kTags);
  HXMLNODE node = api.HttpXmlCmdAddElementHex(command.get(), 0, 26, 0x304);
  EXPECT_STREQ(api.HttpXmlNodeGetText(node), "0x001A");
  unsigned hex = 0;
  EXPECT_EQ(api.HttpXmlNodeGetHex(node, &hex), 1);
  EXPECT_EQ(hex, 26u);
  int value = 7;
  // A failed read must leave the caller's variable alone, so the 7 set before the call is still
  // there.
  EXPECT_EQ(api.HttpXmlNodeGetInt(node, &value), 0);
  EXPECT_EQ(value, 7);
  api.HttpXmlNodeSetText(node, "+12");
  EXPECT_EQ(api.HttpXmlNodeGetInt(node, &value), 1);
  EXPECT_EQ(value, 12);
  api.HttpXmlNodeSetEncrypt(node, 1);
  EXPECT_EQ(api.HttpXmlNodeGetFlags(node), 1);
  api.HttpXmlNodeSetEncrypt(node, 0);
  EXPECT_EQ(api.HttpXmlNodeGetFlags(node), 0);
  HXMLNODE root = api.HttpXmlNodeGetParent(node);
  ASSERT_NE(root, nullptr) << "a top element's parent is the root";
  EXPECT_EQ(api.HttpXmlNodeGetChild(root, 0), node);
  EXPECT_EQ(api.HttpXmlNodeGetParent(root), nullptr);
  // The user value is set before the reset to show that it outlives the tree. The node handles
  // from above are not used again after the reset.
  api.HttpXmlCmdSetUserValue(command.get(), 99);
  api.HttpXmlCmdReset(command.get());
  EXPECT_EQ(api.HttpXmlCmdGetUserValue(command.get()), 99);
}

}  // namespace
