#pragma once

// The address control the pages exchange a device address through: four fields of 0 to 255 in
// one box, the address going in and out as a 32-bit value with the first field in the high byte.
// A dot or a third digit moves on to the next field; a number above 255 becomes 255.
#include <QFrame>
#include <array>

#include "platform/types.h"

class QLineEdit;

namespace rollout {

class CIPAddressCtrl : public QFrame {
 public:
  explicit CIPAddressCtrl(QWidget* parent = nullptr);

  void SetAddress(DWORD address);
  // The fields' value (a blank field counts 0) and how many fields are not blank.
  int GetAddress(DWORD& address) const;
  void ClearAddress();
  // The field `index` (0 to 3).
  QLineEdit* Field(int index) const { return fields_[index]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Clamp(int index);

  std::array<QLineEdit*, 4> fields_{};
};

}  // namespace rollout
