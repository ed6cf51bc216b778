/*
 * Moves values between edit fields and optional variables, in the direction held by the
 * DataExchange object. UpdateData() runs a dialog's callback, which calls DDX_Text() once per
 * field. A field that cannot be converted prompts the user and calls Fail(), whose private
 * exception ends the callback and becomes the answer false.
 */
#include "UI/DDX_Text.h"

#include <QLineEdit>
#include <charconv>

#include "UI/Message.h"
#include "UI/Resources.h"
#include "UI/Utility.h"

namespace Watchpost::UI {
namespace {

struct ExchangeFailed {};

// A decimal 32-bit integer with an optional sign, blanks allowed around it.
std::optional<std::int32_t> ParseInteger(const QString& text) {
  const std::string bytes = text.trimmed().toStdString();
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  // std::from_chars accepts a minus sign but no plus, so a leading plus is skipped by hand.
  if (begin != end && *begin == '+') ++begin;
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text has to be used up: 12a stops before the a and is refused, as are 2147483648,
  // which leaves 32 bits, and a text of blanks only.
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return value;
}

}  // namespace

void DataExchange::Fail() const { throw ExchangeFailed(); }

// Fields exchanged before the failing one have already been stored; those after it are not
// reached. Exceptions other than ExchangeFailed pass through to the caller.
bool UpdateData(QWidget& dialog, bool saveAndValidate, const std::function<void(DataExchange&)>& exchange) {
  DataExchange dx(dialog, saveAndValidate);
  try {
    exchange(dx);
  } catch (const ExchangeFailed&) {
    return false;
  }
  return true;
}

void DDX_Text(DataExchange& exchange, const char* name, std::optional<std::u16string>& value) {
  auto& edit = GetDlgItem<QLineEdit>(exchange.Dialog(), name);
  if (exchange.SaveAndValidate()) {
    const QString text = edit.text();
    if (text.isEmpty())
      value.reset();
    else
      value = text.toStdU16String();
  } else {
    // Setting a new text emits textChanged, so a dialog that reads its fields in that signal has
    // to block it while loading.
    edit.setText(value ? QString::fromStdU16String(*value) : QString());
  }
}

void DDX_Text(DataExchange& exchange, const char* name, std::optional<std::int32_t>& value) {
  auto& edit = GetDlgItem<QLineEdit>(exchange.Dialog(), name);
  if (exchange.SaveAndValidate()) {
    const QString text = edit.text();
    if (text.isEmpty()) {
      value.reset();
      return;
    }
    const std::optional<std::int32_t> number = ParseInteger(text);
    if (!number) {
      Message::Show(&exchange.Dialog(), resources::AFX_IDP_PARSE_INT, MB_ICONWARNING);
      edit.setFocus();
      edit.selectAll();
      // Throws, so the assignment below is skipped and the variable keeps its former value.
      exchange.Fail();
    }
    value = *number;
  } else {
    edit.setText(value ? QString::number(*value) : QString());
  }
}

}  // namespace Watchpost::UI
