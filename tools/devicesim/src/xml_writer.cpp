/*
 * Writes an Element tree as an XML document, recursively and without indentation. An element's
 * text comes before its children, so mixed text does not keep its place between them. Names are
 * written as they are and must already be valid XML names.
 */
#include "devicesim/xml_writer.h"

#include <cstdio>

namespace devicesim {
namespace {

void AppendCharacterReference(std::string& out, unsigned char byte) {
  // The longest result, such as "&#x7F;", takes six characters and the terminator.
  char reference[8];
  std::snprintf(reference, sizeof reference, "&#x%X;", byte);
  out += reference;
}

void WriteElement(std::string& out, const Element& element) {
  out += '<';
  out += element.name;
  for (const auto& [name, value] : element.attributes) {
    out += ' ';
    out += name;
    out += "=\"";
    out += EscapeXmlText(value);
    out += '"';
  }
  out += '>';
  out += EscapeXmlText(element.text);
  for (const Element& child : element.children) WriteElement(out, child);
  out += "</";
  out += element.name;
  out += '>';
}

}  // namespace

std::string EscapeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case ' ':
        // A single blank between other characters survives the reader's folding; others not.
        if (i > 0 && i + 1 < text.size() && text[i + 1] != ' ')
          out += ' ';
        else
          AppendCharacterReference(out, byte);
        break;
      default:
        // Tabs and line ends become references too; UTF-8 bytes from 0x80 up pass unchanged.
        if (byte < 0x20 || byte == 0x7F)
          AppendCharacterReference(out, byte);
        else
          out += static_cast<char>(byte);
    }
  }
  return out;
}

std::string WriteXmlDocument(const Element& root) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  WriteElement(out, root);
  out += "\r\n";
  return out;
}

}  // namespace devicesim
