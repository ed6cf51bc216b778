#pragma once

// The colour and fill pattern lists of the property pages: each item carries a colour and shows a
// swatch, or a sketch of its hatch pattern, beside its name.
#include <QComboBox>
#include <QRect>
#include <cstdint>

class QPainter;

namespace leafwright {

// The system window and window text colours as COLORREF values.
std::uint32_t SystemWindowColour();
std::uint32_t SystemWindowTextColour();

class CColorPatternCombo : public QComboBox {
 public:
  // Starts with "Auto" (window text colour), "Black" and "White".
  explicit CColorPatternCombo(QWidget* parent = nullptr);

  // The selected item's colour (0 without selection) and text (empty without selection).
  std::uint32_t SelectedColour() const;
  QString SelectedName() const;
  // Selects the last item with that colour, or whose text equals the name ignoring case.
  void SelectColour(std::uint32_t colour);
  void SelectName(const QString& name);
  // Deletes the first item with that text (ignoring case) or colour; whether there was one.
  bool RemoveName(const QString& name);
  bool RemoveColour(std::uint32_t colour);
  // The new item's index.
  int InsertFirst(const QString& text, std::uint32_t colour);
  int InsertLast(const QString& text, std::uint32_t colour);

  // Draws item `index` into `rect`: background, swatch (or pattern sketch) and text.
  void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected, bool focused) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace leafwright
