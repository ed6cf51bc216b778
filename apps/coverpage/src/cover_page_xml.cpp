// The documents of the cover page store: the requests built with Qt's XML DOM and the device's
// answers read with it.
#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <climits>
#include <fstream>

#include "leafwright/cover_page_store.h"
#include "leafwright/multipart_client.h"

namespace leafwright {

namespace {

// The length is passed along, so the text need not end in a null character.
QString Q(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }
std::u16string U(const QString& text) { return text.toStdU16String(); }

// QDom handles share their node, so appending through the parent passed by value changes the
// document itself. As a text node the text is escaped on saving: "A&B" is written as "A&amp;B".
QDomElement AddText(QDomDocument& doc, QDomNode parent, const QString& name, const QString& text) {
  QDomElement element = doc.createElement(name);
  element.appendChild(doc.createTextNode(text));
  parent.appendChild(element);
  return element;
}

QDomElement AddPair(QDomDocument& doc, QDomNode parent, const QString& name, std::int32_t x, std::int32_t y) {
  QDomElement element = doc.createElement(name);
  AddText(doc, element, "X", QString::number(x));
  AddText(doc, element, "Y", QString::number(y));
  parent.appendChild(element);
  return element;
}

// The document's "COVERPAGE" under "JOB" / "PARAM", after "COMMAND" and "TYPE".
QDomElement StartRequest(QDomDocument& doc, const QString& command) {
  doc.appendChild(doc.createProcessingInstruction("xml", "version=\"1.0\""));
  QDomElement job = doc.createElement("JOB");
  doc.appendChild(job);
  AddText(doc, job, "COMMAND", command);
  AddText(doc, job, "TYPE", "COVERPAGE");
  QDomElement param = doc.createElement("PARAM");
  job.appendChild(param);
  QDomElement coverPage = doc.createElement("COVERPAGE");
  param.appendChild(coverPage);
  return coverPage;
}

// The saved form: the declaration without an encoding (the bytes are UTF-8), a line end, the
// document on one line and a line end.
int Save(const QDomDocument& doc, const std::filesystem::path& path) {
  QString body;
  QTextStream stream(&body);
  // Only the root element is saved, so the declaration added by StartRequest is not written a
  // second time after the one below. The indent of -1 keeps line breaks and blanks out of the
  // document.
  doc.documentElement().save(stream, -1);
  stream.flush();
  const QByteArray bytes = "<?xml version=\"1.0\"?>\r\n" + body.toUtf8() + "\r\n";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.constData(), bytes.size());
  // Closing writes out what is still buffered, so the test after it also catches a disk that fills
  // up at the end.
  out.close();
  return out ? 0 : -1;
}

void AddGroup(QDomDocument& doc, QDomElement& coverPage, const char* name,
              const std::vector<FieldLayoutEntry>& fields) {
  QDomElement group = doc.createElement(name);
  // The group is added before its fields are looked at, so it is in the request even when it has
  // none.
  coverPage.appendChild(group);
  for (const FieldLayoutEntry& field : fields) {
    // A kind the device has no keyword for is left out.
    if (field.keyword.empty()) continue;
    QDomElement element = doc.createElement(Q(field.keyword));
    AddPair(doc, element, "POSITION", field.x, field.y);
    AddPair(doc, element, "SIZE", field.width, field.height);
    AddPair(doc, element, "FONTSIZE", field.horizontalMagnification, field.verticalMagnification);
    AddText(doc, element, "ALLIGN", Q(field.alignment));
    group.appendChild(element);
  }
}

// Leading decimal digits after optional blanks and a sign; 0 without digits, held to 32 bits.
std::int32_t DecimalOf(const QString& text) {
  // Reading stops at the first character that does not fit and the rest is ignored: " 12ab" gives
  // 12 and "ab" gives 0.
  qsizetype i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // The value is capped at 2^31 after each digit, so a long number cannot overflow the 64 bits.
  // The cap is one above INT32_MAX so that -2147483648 can still be reached; the clamp below then
  // turns "3000000000" into 2147483647.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<std::int64_t>(value * 10 + (text[i].unicode() - '0'), std::int64_t{1} << 31);
  if (negative) value = -value;
  return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Up to 8 leading hexadecimal digits after optional blanks; 0 without any.
std::uint32_t HexOf(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  std::uint32_t value = 0;
  // "1F" gives 31, and a ninth digit is ignored. A "0x" prefix is not skipped: "0x1F" stops at the
  // x and gives 0.
  for (int digits = 0; i < text.size() && digits < 8 && HexDigit(text[i]) >= 0; ++i, ++digits)
    value = value << 4 | std::uint32_t(HexDigit(text[i]));
  return value;
}

// The name of an element without its prefix.
QString BaseName(const QDomNode& node) {
  const QString name = node.nodeName();
  const qsizetype colon = name.indexOf(':');
  return colon < 0 ? name : name.mid(colon + 1);
}

bool Parse(std::span<const std::uint8_t> bytes, QDomDocument& doc) {
  // ReadAnswer delivers no bytes for a file it cannot open, so a missing answer is refused here
  // just like an empty one.
  if (bytes.empty() || bytes.size() > kMaxAnswerBytes) return false;
  return bool(doc.setContent(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
}

std::vector<std::uint8_t> ReadAnswer(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // One byte more than the limit is asked for, so an answer that is too long arrives over the
  // limit and is refused by Parse instead of being parsed cut short.
  std::vector<std::uint8_t> bytes(kMaxAnswerBytes + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(in.gcount()));
  return bytes;
}

// Both spellings are accepted. A "CODE" anywhere in the document comes before a "CORD", even one
// that stands earlier; without either the element returned is null.
QDomElement FirstCode(const QDomDocument& doc) {
  for (const char* name : {"CODE", "CORD"}) {
    const QDomNodeList found = doc.elementsByTagName(name);
    if (!found.isEmpty()) return found.item(0).toElement();
  }
  return {};
}

}  // namespace

int EncodeListRequest(const std::filesystem::path& dataFile) {
  QDomDocument doc;
  QDomElement coverPage = StartRequest(doc, "LIST");
  coverPage.appendChild(doc.createTextNode("."));
  return Save(doc, dataFile);
}

int EncodeCreateRequest(const std::filesystem::path& dataFile, const FieldLayout& layout) {
  QDomDocument doc;
  QDomElement coverPage = StartRequest(doc, "CREATE");
  AddText(doc, coverPage, "COVERPAGEID", QString::number(layout.coverPageId));
  AddText(doc, coverPage, "NAME", Q(layout.templateName));
  AddGroup(doc, coverPage, "ADDRESSEEINFO", layout.recipient);
  AddGroup(doc, coverPage, "MESSAGEINFO", layout.message);
  AddGroup(doc, coverPage, "SENDERINFO", layout.sender);
  return Save(doc, dataFile);
}

// Returns 0 when the first "RESPONSE" holds a code, whatever its value, and the caller decides
// whether it means success. Only direct children are read and unknown ones are passed over. A
// field whose element is absent keeps the caller's value, and fields may already be filled when
// the result is -1 for want of a code.
int DecodeAnswerBytes(std::span<const std::uint8_t> bytes, CoverPageAnswer& answer) {
  QDomDocument doc;
  if (!Parse(bytes, doc)) return -1;
  const QDomNodeList responses = doc.elementsByTagName("RESPONSE");
  if (responses.isEmpty()) return -1;
  bool coded = false;
  const QDomNodeList children = responses.item(0).childNodes();
  for (int i = 0; i < children.length(); ++i) {
    const QDomNode child = children.item(i);
    if (!child.isElement()) continue;
    const QString name = BaseName(child), text = child.toElement().text();
    if (name == "CODE" || name == "CORD") {
      answer.codeText = U(text);
      answer.code = DecimalOf(text);
      coded = true;
    } else if (name == "SERVICEID") {
      // The ids are hexadecimal while the code is decimal: an id text of "10" gives 16.
      answer.serviceId = HexOf(text);
    } else if (name == "FAXJOBID") {
      answer.faxJobId = HexOf(text);
    } else if (name == "DOCUMENTID") {
      answer.documentId = HexOf(text);
    }
  }
  return coded ? 0 : -1;
}

// Appends to the entries without clearing them, so the caller passes an empty list. A result of 0
// means that the answer was readable; the code is handed back unjudged, and a refusal without
// pages also gives 0.
int DecodeListAnswerBytes(std::span<const std::uint8_t> bytes, std::vector<CoverPageEntry>& entries,
                          std::int32_t& code) {
  QDomDocument doc;
  if (!Parse(bytes, doc)) return -1;
  // The code is looked for in the whole document here, not just below a "RESPONSE" as in
  // DecodeAnswerBytes.
  const QDomElement codeElement = FirstCode(doc);
  if (codeElement.isNull()) return -1;
  code = DecimalOf(codeElement.text());
  const QDomNodeList pages = doc.elementsByTagName("COVERPAGE");
  for (int i = 0; i < pages.length(); ++i) {
    CoverPageEntry entry;
    const QDomNodeList children = pages.item(i).childNodes();
    for (int j = 0; j < children.length(); ++j) {
      const QDomNode child = children.item(j);
      if (!child.isElement()) continue;
      const QString name = BaseName(child), text = child.toElement().text();
      if (name == "COVERPAGEID")
        entry.slotId = DecimalOf(text);
      else if (name == "NAME")
        entry.name = U(text);
      else if (name == "IMAGEPATH")
        entry.imagePath = U(text);
      else if (name == "TIMESTAMP")
        entry.timeStamp = U(text);
    }
    // Slot ids count from 1, so a page whose id is 0 or has no leading digits is dropped. The
    // entry is moved, since it is not used again in this pass.
    if (entry.slotId != 0) entries.push_back(std::move(entry));
  }
  return 0;
}

int DecodeAnswer(const std::filesystem::path& answerFile, CoverPageAnswer& answer) {
  return DecodeAnswerBytes(ReadAnswer(answerFile), answer);
}

int DecodeListAnswer(const std::filesystem::path& answerFile, std::vector<CoverPageEntry>& entries,
                     std::int32_t& code) {
  return DecodeListAnswerBytes(ReadAnswer(answerFile), entries, code);
}

}  // namespace leafwright
