/*
 * Splits a multipart/form-data body into its parts. The caller takes the boundary from the content
 * type, and ParseMultipart then moves one position through the body from delimiter to delimiter,
 * passing each header block to ParsePartHeaders. The first violation gives up the whole body: the
 * result is empty and the reason is in the error string. Parts hold their own copies of the
 * content.
 */
#include "devicesim/multipart.h"

#include <algorithm>
#include <functional>

#include "header_value.h"
#include "platform/ascii.h"

namespace devicesim {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Works in two passes: the first splits and stores the header lines, the second picks out the
// fields the part needs. Continuation lines that start with a space or tab are refused, not
// joined.
bool ParsePartHeaders(std::string_view block, FormPart& part, std::string& error) {
  while (!block.empty()) {
    const auto end = block.find(kLineEnd);
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + kLineEnd.size());
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' || line.front() == '\t') {
      error = "malformed part header line";
      return false;
    }
    part.headers.emplace_back(std::string(line.substr(0, colon)),
                              std::string(platform::AsciiTrim(line.substr(colon + 1))));
  }
  // Goes in order of arrival, so the last of repeated headers decides.
  for (const auto& [name, value] : part.headers) {
    const std::string key = platform::AsciiToLower(name);
    if (key == "content-type") {
      part.contentType = value;
    } else if (key == "content-disposition") {
      const auto disposition = ParseHeaderValue(value);
      if (!disposition || disposition->token != "form-data" || !disposition->Parameter("name")) {
        error = "part has no form-data Content-Disposition with a name";
        return false;
      }
      part.name = *disposition->Parameter("name");
      // A missing file name and an empty one both end up as "".
      part.fileName = disposition->Parameter("filename").value_or("");
    }
  }
  // Catches a block without Content-Disposition, which the loop above never sees, and an empty
  // name.
  if (part.name.empty()) {
    error = "part has no form-data Content-Disposition with a name";
    return false;
  }
  return true;
}

}  // namespace

bool IsMultipartFormData(std::string_view contentType) {
  const auto parsed = ParseHeaderValue(contentType);
  return parsed && parsed->token == "multipart/form-data";
}

std::optional<std::string> MultipartBoundary(std::string_view contentType) {
  const auto parsed = ParseHeaderValue(contentType);
  if (!parsed) return std::nullopt;
  auto boundary = parsed->Parameter("boundary");
  // RFC 2046 allows a boundary at most 70 characters.
  if (!boundary || boundary->empty() || boundary->size() > 70) return std::nullopt;
  return boundary;
}

std::optional<std::vector<FormPart>> ParseMultipart(std::string_view body, std::string_view boundary,
                                                    std::string& error, const MultipartLimits& limits) {
  error.clear();
  // The line end before a delimiter belongs to the delimiter, not to the content. With the
  // boundary "AB", the bytes "x\r\n--AB" hold the content "x".
  const std::string delimiter = "\r\n--" + std::string(boundary);
  // Built once for all the searches. It keeps iterators into delimiter, which must stay alive and
  // unchanged.
  const std::boyer_moore_horspool_searcher searcher(delimiter.begin(), delimiter.end());
  const auto findDelimiter = [&](std::size_t from) -> std::size_t {
    const auto found = std::search(body.begin() + static_cast<std::ptrdiff_t>(from), body.end(), searcher);
    return found == body.end() ? std::string_view::npos : static_cast<std::size_t>(found - body.begin());
  };

  // The first delimiter may open the body without a line end before it.
  std::size_t pos;
  const std::string_view firstDelimiter = std::string_view(delimiter).substr(kLineEnd.size());
  if (body.substr(0, firstDelimiter.size()) == firstDelimiter) {
    pos = firstDelimiter.size();
  } else {
    // Text before the first delimiter is skipped as preamble.
    pos = findDelimiter(0);
    if (pos == std::string_view::npos) {
      error = "multipart body has no boundary delimiter";
      return std::nullopt;
    }
    pos += delimiter.size();
  }

  std::vector<FormPart> parts;
  while (true) {
    if (body.substr(pos, 2) == "--") return parts;  // the closing delimiter; the rest is epilogue
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
    if (body.substr(pos, kLineEnd.size()) != kLineEnd) {
      error = "boundary delimiter is not followed by a line end";
      return std::nullopt;
    }
    pos += kLineEnd.size();
    // Checked only when another part begins, so exactly maxParts parts and a closing delimiter
    // still pass.
    if (parts.size() == limits.maxParts) {
      error = "more than " + std::to_string(limits.maxParts) + " parts";
      return std::nullopt;
    }

    // Headers end at an empty line; a part without headers starts with that empty line.
    std::size_t headersEnd;
    if (body.substr(pos, kLineEnd.size()) == kLineEnd) {
      headersEnd = pos;
    } else {
      // The 4 extra bytes make room for the closing line ends: with a limit of 100, the window is
      // 104 bytes and the empty line is found at offset 100 at the latest.
      const std::string_view window = body.substr(pos, limits.maxHeaderBytes + 4);
      const auto blank = window.find("\r\n\r\n");
      if (blank == std::string_view::npos) {
        error =
            "part headers are not closed by an empty line within " + std::to_string(limits.maxHeaderBytes) + " bytes";
        return std::nullopt;
      }
      // Leaves the last header's line end in the block. If blank is 30, the block is 32 bytes long
      // and the content starts at pos + 34.
      headersEnd = pos + blank + kLineEnd.size();
    }
    FormPart part;
    if (!ParsePartHeaders(body.substr(pos, headersEnd - pos), part, error)) return std::nullopt;

    const std::size_t contentStart = headersEnd + kLineEnd.size();
    const std::size_t contentEnd = findDelimiter(contentStart);
    if (contentEnd == std::string_view::npos) {
      error = "part \"" + part.name + "\" is not closed by a boundary delimiter";
      return std::nullopt;
    }
    part.content.assign(body.substr(contentStart, contentEnd - contentStart));
    parts.push_back(std::move(part));
    // Stands right after the delimiter, where the loop expects "--" or the line end of the next
    // part.
    pos = contentEnd + delimiter.size();
  }
}

}  // namespace devicesim
