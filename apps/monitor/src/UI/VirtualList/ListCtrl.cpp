/*
 * Shows a flat table through a tree view whose model stores headers, icons and a row count but no
 * cell contents. When the view asks for a cell, the model calls back into the list's CellText,
 * CellImage or CellBold, so a repaint shows the data of that moment. Inserting a column goes to
 * the model first, because the header has no section to size until then. needs_ runs beside the
 * columns and holds the width below which a later insertion may not shrink each one.
 */
#include "UI/VirtualList/ListCtrl.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace Watchpost::UI::VirtualList {

class ListCtrl::Model : public QAbstractTableModel {
 public:
  // The list is also the Qt parent, so it deletes the model with its other children and model_
  // needs no delete.
  explicit Model(ListCtrl& list) : QAbstractTableModel(&list), list_(list) {}

  struct Header {
    QString text;
    int image = -1;
  };
  std::vector<Header> headers;
  std::vector<QIcon> images;
  int rows = 0;

  // A reset drops the view's selection, so Control::Rebuild reads the selected key before it and
  // selects again after.
  void Reset(int count) {
    beginResetModel();
    rows = count;
    endResetModel();
  }
  void InsertColumn(int index, Header header) {
    beginInsertColumns({}, index, index);
    headers.insert(headers.begin() + index, std::move(header));
    endInsertColumns();
  }
  void Redraw(int first, int last) { emit dataChanged(index(first, 0), index(last, columnCount() - 1)); }

  // A cell reports no children, which keeps the tree view flat.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows; }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(headers.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    switch (role) {
      case Qt::DisplayRole: {
        const std::u16string text = list_.CellText(index.row(), index.column());
        return text.empty() ? QVariant() : QVariant(QString::fromStdU16String(text));
      }
      case Qt::DecorationRole:
        return Image(list_.CellImage(index.row(), index.column()));
      case Qt::FontRole: {
        QFont font = list_.font();
        font.setWeight(list_.CellBold(index.row(), index.column()) ? QFont::Bold : QFont::Normal);
        return font;
      }
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const Header& header = headers[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole && header.image < 0) return Elided(header.text, section);
    if (role == Qt::DecorationRole) return Image(header.image);
    return {};
  }

 private:
  QVariant Image(int image) const {
    // Image numbers are looked up only when painted, so -1 or a number past the list gives no
    // icon, and columns may be added before the icons are set.
    if (image < 0 || image >= static_cast<int>(images.size())) return {};
    return images[static_cast<std::size_t>(image)];
  }

  // A header too narrow for its text shows it cut with an ellipsis, as the cells do (the header
  // view of this Qt does not elide by itself).
  QString Elided(const QString& text, int section) const {
    const QHeaderView* bar = list_.header();
    const int margin = bar->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, bar);
    // With a section of 100, a margin of 4 and an arrow of 12, the text gets 92, or 76 when this
    // section carries the sort arrow.
    int room = bar->sectionSize(section) - 2 * margin;
    if (bar->isSortIndicatorShown() && bar->sortIndicatorSection() == section)
      room -= bar->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, bar) + margin;
    return bar->fontMetrics().elidedText(text, Qt::ElideRight, std::max(room, 0));
  }

  ListCtrl& list_;
};

ListCtrl::ListCtrl(QWidget* parent) : QTreeView(parent), model_(new Model(*this)) {
  setModel(model_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Keeps SelectRow from scrolling, since making a row current would otherwise bring it into view.
  setAutoScroll(false);
  setIconSize(QSize(16, 16));
  // Cells too narrow for their texts show them cut with an ellipsis (headers: Model::Elided).
  setTextElideMode(Qt::ElideRight);
  header()->setStretchLastSection(false);
  header()->setSectionsClickable(true);
  header()->setSectionsMovable(false);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
  // The cut of a header text depends on the whole section width, so a resize repaints the full
  // header.
  connect(header(), &QHeaderView::sectionResized, header(), [this] { header()->viewport()->update(); });
}

ListCtrl::~ListCtrl() = default;

void ListCtrl::InsertTextColumn(int index, const std::u16string& header, int width,
                                const std::vector<std::u16string>& texts) {
  const QString text = QString::fromStdU16String(header);
  model_->InsertColumn(index, {text, -1});
  // The header's text is shown whole, beside a sort arrow, whatever the font.
  const QStyle& style = *this->header()->style();
  const int margin = style.pixelMetric(QStyle::PM_HeaderMargin, nullptr, this->header());
  // The counterpart of Model::Elided: a text of 60 with margin 4 and arrow 12 needs 84, and Elided
  // takes 8 and then 16 off that, leaving exactly 60.
  const int need = this->header()->fontMetrics().horizontalAdvance(text) + 3 * margin +
                   style.pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this->header());
  int widest = need;
  const int cellMargin = 2 * (style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  for (const std::u16string& cell : texts)
    widest = std::max(widest, fontMetrics().horizontalAdvance(QString::fromStdU16String(cell)) + cellMargin);
  needs_.insert(needs_.begin() + std::min<std::size_t>(static_cast<std::size_t>(index), needs_.size()), widest);
  setColumnWidth(index, std::max(width, widest));
  // What a column gained comes from the others' room beyond their own texts, widest first, so that
  // the list scrolls sideways no sooner than it did.
  int over = this->header()->length() - (this->width() - 2 * frameWidth());
  // Each pass takes from the column with the most spare width: 50 too many with spares of 40 and
  // 30 takes 40, then 10. It ends when the excess is gone or no column has room left, and the list
  // then scrolls sideways.
  while (over > 0) {
    int donor = -1;
    for (int column = 0; column < static_cast<int>(needs_.size()); ++column) {
      const int room = columnWidth(column) - needs_[static_cast<std::size_t>(column)];
      // The new column never gives, and on equal room the leftmost column does.
      if (column != index && room > 0 && (donor < 0 || room > columnWidth(donor) - needs_[std::size_t(donor)]))
        donor = column;
    }
    if (donor < 0) break;
    const int given = std::min(over, columnWidth(donor) - needs_[static_cast<std::size_t>(donor)]);
    setColumnWidth(donor, columnWidth(donor) - given);
    over -= given;
  }
}

void ListCtrl::InsertImageColumn(int index, int image, int width) {
  model_->InsertColumn(index, {QString(), image});
  // The need is the full width, so later text columns take nothing from an image column that has
  // not been widened.
  needs_.insert(needs_.begin() + std::min<std::size_t>(static_cast<std::size_t>(index), needs_.size()), width);
  setColumnWidth(index, width);
}

int ListCtrl::ColumnCount() const { return model_->columnCount(); }

void ListCtrl::SetSmallImageList(std::vector<QIcon> images) {
  model_->images = std::move(images);
  viewport()->update();
}

bool ListCtrl::HasImageList() const { return !model_->images.empty(); }

void ListCtrl::SetItemCount(int count) {
  // The view lays itself out anew on a reset, so the position is read before and put back after.
  const int scroll = verticalScrollBar()->value();
  model_->Reset(count);
  verticalScrollBar()->setValue(scroll);
}

int ListCtrl::ItemCount() const { return model_->rows; }

void ListCtrl::RedrawItems(int first, int last) {
  // An empty list arrives from Control::Update as 0 to -1 and is dropped here.
  if (first <= last && last < model_->rows) model_->Redraw(first, last);
}

int ListCtrl::GetSelectedRow() const {
  int first = -1;
  for (const QModelIndex& index : selectionModel()->selectedRows())
    if (first < 0 || index.row() < first) first = index.row();
  return first;
}

void ListCtrl::SelectRow(int row) {
  if (row < 0 || row >= model_->rows) {
    selectionModel()->clear();
    return;
  }
  selectionModel()->setCurrentIndex(model_->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace Watchpost::UI::VirtualList
