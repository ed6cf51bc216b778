#pragma once

// The scan box page's views apart from the page: the list's items sorted by the page's rules, the
// tree and list whose label edits go to the device, and the preview drawn from a page's bitmap.
#include <QImage>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <string>

#include "twain_datasource/scan_box.h"
#include "twain_datasource/box_page_rules.h"

namespace tavds {

// Where a tree node or list item keeps its folder's or entry's index in the browser.
inline constexpr int kEntryRole = Qt::UserRole;

inline QString Local(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }
inline QString Local(const char* text) { return QString::fromLocal8Bit(text); }

// The pages column right-aligned.
void RightAligned(QTreeWidgetItem* item);

// A list item that sorts by the page's rules, by the column `sortColumn` names.
class ListItem : public QTreeWidgetItem {
 public:
  ListItem(const ScanBoxDocumentEntry& entry, const int& sortColumn)
      : key_(SortKeyOf(entry)), sortColumn_(sortColumn) {}
  bool operator<(const QTreeWidgetItem& other) const override {
    return ListsBefore(key_, static_cast<const ListItem&>(other).key_, sortColumn_, true);
  }

 private:
  ListSortKey key_;
  const int& sortColumn_;
};

// A tree or list that tells when a label edit is open.
class BoxView : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  bool Editing() const { return state() == EditingState; }
};

// The label editor: at most 16 characters; the name a rename sends (cut at its first character
// the ANSI code page cannot hold) goes to `rename`, which keeps it (true) or leaves the old name.
class LabelDelegate : public QStyledItemDelegate {
 public:
  using Rename = std::function<bool(const QModelIndex&, const QString&)>;
  LabelDelegate(QObject* parent, Rename rename) : QStyledItemDelegate(parent), rename_(std::move(rename)) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  Rename rename_;
};

// The empty preview: grey 0x777777.
void ClearPagePreview(QImage& canvas);
// Draws a page's bitmap file on the canvas: fitted keeping its proportions in inches (the
// resolution of its header, rounded up), centred, inset by one pixel, its first row at the top.
// False when the file cannot be read.
bool DrawPagePreview(QImage& canvas, const std::filesystem::path& bitmap);

}  // namespace tavds
