#pragma once

// Data exchange between a dialog's edit fields and optional values: an empty edit is "not set",
// never an empty text or 0. UpdateData runs a dialog's exchange in one direction; a field whose
// text does not convert shows its prompt, takes the focus and makes UpdateData answer false, the
// value keeping its previous state.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Watchpost::UI {

class DataExchange {
 public:
  DataExchange(QWidget& dialog, bool saveAndValidate) : dialog_(dialog), saveAndValidate_(saveAndValidate) {}

  QWidget& Dialog() const { return dialog_; }
  // True: controls to data; false: data to controls.
  bool SaveAndValidate() const { return saveAndValidate_; }
  // Ends the exchange as failed.
  [[noreturn]] void Fail() const;

 private:
  QWidget& dialog_;
  bool saveAndValidate_;
};

// Runs `exchange` in the given direction; false when a field failed.
bool UpdateData(QWidget& dialog, bool saveAndValidate, const std::function<void(DataExchange&)>& exchange);

// The edit field `name` (a QLineEdit) and an optional text or integer; Watchpost::SystemError
// when the dialog has no such field.
void DDX_Text(DataExchange& exchange, const char* name, std::optional<std::u16string>& value);
void DDX_Text(DataExchange& exchange, const char* name, std::optional<std::int32_t>& value);

}  // namespace Watchpost::UI
