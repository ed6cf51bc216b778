/*
 * Turns a command's tree into request XML by walking it with an explicit stack and appending to a
 * memory buffer as it goes. An element's start tag and text are written when it is pushed, and its
 * end tag when its children are used up and it is popped. The root is only a container and gets no
 * tags. Names are copied as they are, attribute text is copied raw after a check, and element text
 * goes through the codec held by TheApp(). A failure throws midway, so the buffer then holds a
 * partial document.
 */
#include "xml_tree_writer.h"

#include <utility>
#include <vector>

#include "http_xml_app.h"
#include "xwire_error.h"

namespace xwire {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Bit 0x1 of the flags marks a text. Masking returns before the codec is called, so neither the
// content nor its length reaches the log, and even an empty marked text shows as "***".
void WriteText(const CXmlNode& node, std::string_view keyText, MarkedText marked, CMemXmlFile& out) {
  const CodecBinding& codec = TheApp().Codec();
  if (node.flags_ & 0x1) {
    if (marked == MarkedText::Mask) {
      out.Write("***");
      return;
    }
    std::string text = codec.MBCSToUTF8(node.text_);
    // Scrambling works on the UTF-8 bytes and escaping comes last, since it has to cover the
    // characters that finally go into the document.
    if (!keyText.empty()) text = codec.PasswordEncryptWithDate(text, keyText);
    out.Write(codec.XMLEncode(text));
    return;
  }
  if (!node.text_.empty()) out.Write(codec.XMLEncode(codec.MBCSToUTF8(node.text_)));
}

void WriteStartTag(const CXmlNode& node, CMemXmlFile& out) {
  out.Write("<");
  out.Write(node.name_);
  if (!node.attr_.empty()) {
    if (!IsSafeAttributeText(node.attr_)) throw Failure(kErrorBadXml, "InvalidAttribute");
    out.Write(" ");
    out.Write(node.attr_);
  }
  out.Write(">");
}

void WriteEndTag(const CXmlNode& node, CMemXmlFile& out) {
  out.Write("</");
  out.Write(node.name_);
  out.Write(">");
}

}  // namespace

// Moves one cursor over name, "=", quoted value and blanks, and gives up at the first character
// that does not fit. In a='x > y' b = "2" the ">" is harmless inside quotes and blanks around "="
// are allowed. Empty or blank-only text is refused.
bool IsSafeAttributeText(std::string_view text) {
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  skipBlanks();
  if (i == text.size()) return false;
  while (i < text.size()) {
    if (!IsNameStart(text[i])) return false;
    while (i < text.size() && IsNameChar(text[i])) ++i;
    skipBlanks();
    if (i == text.size() || text[i] != '=') return false;
    ++i;
    skipBlanks();
    if (i == text.size() || (text[i] != '"' && text[i] != '\'')) return false;
    const char quote = text[i++];
    const std::size_t end = text.find(quote, i);
    if (end == std::string_view::npos) return false;
    const std::string_view value = text.substr(i, end - i);
    // The explicit length 2 keeps the NUL in the search set; built from the literal alone, the
    // view would end before it and look only for "<".
    if (value.find_first_of(std::string_view("<\0", 2)) != std::string_view::npos) return false;
    i = end + 1;
    const std::size_t beforeBlanks = i;
    skipBlanks();
    if (i < text.size() && i == beforeBlanks) return false;  // pairs are separated by blanks
  }
  return true;
}

void WriteXmlTree(const CXmlNode& root, std::string_view keyText, MarkedText marked, CMemXmlFile& out) {
  out.Write(kDeclaration);
  // Depth first without recursion: each entry is a node and the index of its next child.
  std::vector<std::pair<const CXmlNode*, std::size_t>> stack;
  stack.emplace_back(&root, 0);
  while (!stack.empty()) {
    // These names refer into the vector, and emplace_back below may move its storage. The index is
    // therefore advanced before the push, and neither name is used after it.
    auto& [node, next] = stack.back();
    if (next < node->ChildCount()) {
      const CXmlNode* child = node->Child(next++);
      // An unnamed child is never pushed, so its whole subtree is left out with it.
      if (child->name_.empty()) continue;  // only named elements are written
      WriteStartTag(*child, out);
      WriteText(*child, keyText, marked, out);
      stack.emplace_back(child, 0);
      continue;
    }
    if (node != &root) WriteEndTag(*node, out);
    stack.pop_back();
  }
  out.Write("\r\n");
}

}  // namespace xwire
