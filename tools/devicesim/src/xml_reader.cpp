/*
 * Turns XML bytes into an Element tree, pulling tokens from Qt's stream reader and keeping a stack
 * of the elements still open. Size, element count and depth are limited, and a refusal returns no
 * tree but sets an error text, with a position once reading has begun.
 */
#include "devicesim/xml_reader.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <vector>

namespace devicesim {
namespace {

std::string Utf8(QStringView text) { return text.toString().toStdString(); }

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

std::string Located(const QXmlStreamReader& reader, const std::string& what) {
  return what + " (line " + std::to_string(reader.lineNumber()) + ", column " + std::to_string(reader.columnNumber()) +
         ")";
}

}  // namespace

std::optional<Element> ParseXml(std::string_view bytes, std::string& error, const XmlLimits& limits) {
  error.clear();
  if (bytes.size() > limits.maxBytes) {
    error = "XML document of " + std::to_string(bytes.size()) + " bytes exceeds the limit of " +
            std::to_string(limits.maxBytes);
    return std::nullopt;
  }
  // Does not copy, so the caller's bytes must stay in place until the function returns.
  const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QXmlStreamReader reader(data);
  // Prefixes are not resolved: an element s:Body keeps that full name.
  reader.setNamespaceProcessing(false);

  std::optional<Element> root;
  std::vector<Element*> open;  // the chain of elements not yet closed, root first
  std::size_t elements = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::DTD:
        error = Located(reader, "document type declarations are not accepted");
        return std::nullopt;
      case QXmlStreamReader::StartElement: {
        if (++elements > limits.maxElements) {
          error = Located(reader, "more than " + std::to_string(limits.maxElements) + " elements");
          return std::nullopt;
        }
        // With maxDepth 3, a third level opens while two are open; a fourth finds three and is
        // refused.
        if (static_cast<int>(open.size()) >= limits.maxDepth) {
          error = Located(reader, "elements nested deeper than " + std::to_string(limits.maxDepth));
          return std::nullopt;
        }
        Element element(Utf8(reader.qualifiedName()));
        for (const QXmlStreamAttribute& attribute : reader.attributes())
          element.attributes.emplace_back(Utf8(attribute.qualifiedName()), Utf8(attribute.value()));
        if (open.empty()) {
          root = std::move(element);
          open.push_back(&*root);
        } else {
          // The stored pointers stay valid because a parent gains a child only after its earlier
          // children have closed.
          open.push_back(&open.back()->children.emplace_back(std::move(element)));
        }
        break;
      }
      case QXmlStreamReader::EndElement: {
        Element* closed = open.back();
        // Indentation between child elements is not text.
        if (!closed->children.empty() && IsBlank(closed->text)) closed->text.clear();
        open.pop_back();
        break;
      }
      case QXmlStreamReader::Characters:
        // Text around child elements is joined: x<b/>y gives the parent "xy".
        if (!open.empty()) open.back()->text += Utf8(reader.text());
        break;
      default:  // declaration, comments, processing instructions
        break;
    }
  }
  // atEnd is also true after an error, so a partly built root must be dropped here.
  if (reader.hasError()) {
    error = Located(reader, "malformed XML: " + reader.errorString().toStdString());
    return std::nullopt;
  }
  return root;
}

}  // namespace devicesim
