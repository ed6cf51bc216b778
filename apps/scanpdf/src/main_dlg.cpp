/*
 * Builds and runs the main dialog, which shows a device's scan box in one of two panels. The
 * advanced panel has a folder tree, a document list and a page preview; the simple panel steps
 * through the documents of one configured box. Both panels work through one ScanBoxClient, whose
 * tables hold the folders and documents last listed, and a document is named throughout by its
 * index in those tables. A save picks that index and a page range, sets up a convertor, has the
 * target confirmed, runs StartConversion and then deletes the document if asked. Box failures
 * mostly go through ShowBoxError, which can also drop the saved password, so that the next
 * protected listing asks for it again.
 */
#include "pagemill/main_dlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "pagemill/convertor.h"
#include "pagemill/file_dialogs.h"
#include "pagemill/libraries.h"
#include "pagemill/localisation.h"
#include "pagemill/message_boxes.h"
#include "pagemill/page_image.h"
#include "pagemill/select_mfp_dlg.h"
#include "pagemill/settings_dialogs.h"
#include "pagemill/texts.h"
#include "pagemill/work_folders.h"
#include "platform/text.h"
#include "widget_helpers.h"
#include "platform/qt_text.h"

namespace pagemill {

namespace fs = std::filesystem;

// Picture 1401: the preview page drawn smoothly into its rectangle.
class PreviewPicture : public QFrame {
 public:
  // The minimum size keeps the layout from squeezing the picture away while no image is set.
  explicit PreviewPicture(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setMinimumSize(180, 240);
  }
  // A null image clears the picture, which is how DropPreview uses it.
  void SetImage(QImage image) {
    image_ = std::move(image);
    Fit();
  }
  // Recomputes the target rectangle from the image and the widget's present size, so it has to run
  // after a change of either. Without an image the rectangle is reset to the default one, so
  // Rect() does not go on reporting the place of a dropped page.
  void Fit() {
    rect_ = image_.isNull() ? DrawRect{} : FitPreview(image_.width(), image_.height(), width(), height());
    update();
  }
  const DrawRect& Rect() const { return rect_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QFrame::resizeEvent(event);
    Fit();
  }
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    // The frame is drawn by the base class in any case; an absent image or an empty rectangle adds
    // nothing to it.
    if (image_.isNull() || rect_.width <= 0 || rect_.height <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(rect_.left, rect_.top, rect_.width, rect_.height), image_);
  }

 private:
  QImage image_;
  // Derived from image_ and the widget size by Fit; it is not set anywhere else, so painting and
  // PreviewRect agree.
  DrawRect rect_;
};

namespace {

// Length limit of the page edits: four digits, so at most 9999 can be typed.
constexpr int kPageDigits = 4;
// Role on column 0 of a list row that holds the document's table index. The tree role below may
// share its value because the two are used on different widgets.
constexpr int kTableIndexRole = Qt::UserRole;
constexpr int kTreeHandleRole = Qt::UserRole;

using platform::gui::Q;

// The text can be selected with the mouse, so a value shown in the simple panel can be copied
// although it cannot be edited.
QLabel* FieldLabel(QWidget* parent, int number) {
  auto* label = Named(new QLabel(parent), number);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// The file types a simple Save writes, by the file format field.
int SimpleOutputType(const QString& format) {
  if (format == "TIFF") return kConvertTiff;
  if (format == "JPEG") return kConvertJpeg;
  return kConvertPdf;
}

// Turns an HRESULT into the number shown to the user. Facility 7 marks a wrapped Win32 error,
// whose code is the low 16 bits: 0x80070005 gives 5. Any other result is shown whole, so E_FAIL,
// 0x80004005, gives 2147500037.
DWORD ErrorNumberOf(HRESULT result) {
  return (static_cast<DWORD>(result) >> 16 & 0x1FFF) == 7 ? static_cast<DWORD>(result) & 0xFFFF
                                                          : static_cast<DWORD>(result);
}

}  // namespace

// The order matters: the controls must exist before they get their texts, the texts must be set
// before the panels are measured, and the settings, the client and the measured sizes must be
// ready before the first switch of mode, which refreshes the panel it shows.
CMainDlg::CMainDlg(PagemillSettings& settings, QWidget* parent) : CConvertDlg(parent), settings_(settings) {
  setObjectName("CMainDlg");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  setWindowIcon(PagemillIcon(128));

  advancedPanel_ = new QWidget(this);
  simplePanel_ = new QWidget(this);
  BuildAdvancedControls(advancedPanel_);
  BuildSimpleControls(simplePanel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(advancedPanel_);
  layout->addWidget(simplePanel_);
  BuildMenus();
  ApplyDialogTexts(*this, kMainDocumentTexts);
  ApplyDialogTexts(*this, kMainListTexts);

  settingInfo_ = GetSettingInfo();
  passwordInfo_ = GetPasswordInfo();
  // Has to exist before SwitchMode, because both refreshes reach through client_ without checking
  // it.
  client_ = std::make_unique<ScanBoxClient>(GetMfpInfo(), Libraries().xml, Libraries().stillImage);

  // Creates the folders first, then empties them, so pages left from an earlier run do not mix
  // with this one's.
  CreateWorkFolders(ProgramFolder());
  CleanFolder(GetWorkFolders().save);
  CleanFolder(GetWorkFolders().preview);

  // Each mode's size, measured once from its controls with the layout's margins.
  const QMargins margins = layout->contentsMargins();
  // The menu bar's height moves the top edge down, so BuildMenus must already have put the bar
  // into the layout.
  for (const int mode : {kSimpleMode, kAdvancedMode}) {
    const QSize hint = (mode == kSimpleMode ? simplePanel_ : advancedPanel_)->sizeHint();
    const int top = margins.top() + (layout->menuBar() ? layout->menuBar()->sizeHint().height() : 0);
    measured_[mode] =
        MeasureModeSize({0, 0, 0, 0}, {margins.left(), top, margins.left() + hint.width(), top + hint.height()});
    // ModeSize without a measurement gives the mode's fixed size, which serves as a lower limit in
    // each direction: a measured width of 500 against a fixed 520 becomes 520, while a measured
    // 560 stays.
    const WindowSize fixed = ModeSize(mode, std::nullopt);
    measured_[mode]->width = std::max(measured_[mode]->width, fixed.width);
    measured_[mode]->height = std::max(measured_[mode]->height, fixed.height);
  }

  deleteCheck_->setChecked(settingInfo_.deleteFile != 0);
  // Only the value 1 starts in simple mode; any other stored value gives the advanced one.
  if (settingInfo_.simpleMode == 1)
    SwitchToSimpleMode();
  else
    SwitchMode(kAdvancedMode);
}

CMainDlg::~CMainDlg() = default;

// Creates the controls, lays them out and connects them last, so the initial values set on the way
// do not run the handlers.
void CMainDlg::BuildAdvancedControls(QWidget* panel) {
  tree_ = Named(new QTreeWidget(panel), 1211);
  tree_->setHeaderHidden(true);
  list_ = Named(new QTreeWidget(panel), 1201);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setHeaderLabels({QText(10001), QText(10002), QText(10003), QText(10004)});
  const int widths[] = {80, 130, 70, 90};
  for (int column = 0; column < 4; ++column) list_->setColumnWidth(column, widths[column]);
  previewCheck_ = Named(new QCheckBox(panel), 1101);
  previousButton_ = Named(new QPushButton(PagemillIcon(305), QString(), panel), 1503);
  nextButton_ = Named(new QPushButton(PagemillIcon(306), QString(), panel), 1504);
  pageEdit_ = Named(new QLineEdit("1", panel), 1003);
  auto* rangeGroup = Named(new QGroupBox(panel), 1702);
  // The radio's place in the array is the range choice itself, passed on to SetPageRangeChoice and
  // SavePageRange; the order must therefore match the kRange constants.
  for (int choice = 0; choice < 3; ++choice) rangeRadios_[choice] = Named(new QRadioButton(rangeGroup), 1301 + choice);
  // No handler is connected yet, so this does not reach SetPageRangeChoice; the page fields are
  // disabled by hand further down instead.
  rangeRadios_[kRangeAll]->setChecked(true);
  firstEdit_ = Named(new QLineEdit(rangeGroup), 1001);
  lastEdit_ = Named(new QLineEdit(rangeGroup), 1002);
  firstSpin_ = Named(new QSpinBox(rangeGroup), 1501);
  lastSpin_ = Named(new QSpinBox(rangeGroup), 1502);
  auto* eraseGroup = Named(new QGroupBox(panel), 1703);
  deleteCheck_ = Named(new QCheckBox(eraseGroup), 1102);
  advancedSave_ = Named(new QPushButton(panel), 1601);
  auto* exit = Named(new QPushButton(panel), 1602);
  auto* refresh = Named(new QPushButton(panel), 1603);
  pageCountText_ = Named(new QLabel(panel), 1701);
  picture_ = new PreviewPicture(panel);
  picture_->setObjectName("1401");

  for (QLineEdit* edit : {firstEdit_, lastEdit_, pageEdit_}) {
    edit->setMaxLength(kPageDigits);
    // Input methods are switched off so that composed characters cannot enter a field meant for
    // digits.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    FilterDigitsOnEdit(edit);
  }
  for (QSpinBox* spin : {firstSpin_, lastSpin_}) {
    spin->setRange(1, kMaxPageNumber);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spin->setFixedWidth(spin->sizeHint().height() * 3 / 4);  // the arrows of the edit beside it
  }
  // The list's type is spelled out because the controls are of different classes and no common
  // pointer type would be deduced. The page controls stay disabled until a document is chosen, the
  // range fields until the page range radio is.
  for (QWidget* control : std::initializer_list<QWidget*>{firstEdit_, lastEdit_, firstSpin_, lastSpin_, previousButton_,
                                                          nextButton_, pageEdit_})
    control->setEnabled(false);

  auto* rangeLayout = new QGridLayout(rangeGroup);
  rangeLayout->addWidget(rangeRadios_[kRangeAll], 0, 0, 1, 4);
  rangeLayout->addWidget(rangeRadios_[kRangeCurrentPage], 1, 0, 1, 4);
  rangeLayout->addWidget(rangeRadios_[kRangePages], 2, 0);
  rangeLayout->addWidget(firstEdit_, 2, 1);
  rangeLayout->addWidget(firstSpin_, 2, 2);
  rangeLayout->addWidget(lastEdit_, 3, 1);
  rangeLayout->addWidget(lastSpin_, 3, 2);
  auto* eraseLayout = new QVBoxLayout(eraseGroup);
  eraseLayout->addWidget(deleteCheck_);

  auto* pages = new QHBoxLayout;
  pages->addWidget(previewCheck_);
  pages->addStretch();
  pages->addWidget(previousButton_);
  pages->addWidget(pageEdit_);
  pages->addWidget(nextButton_);
  pages->addWidget(pageCountText_);
  auto* previewColumn = new QVBoxLayout;
  previewColumn->addWidget(picture_, 1);
  previewColumn->addLayout(pages);
  auto* side = new QVBoxLayout;
  side->addWidget(rangeGroup);
  side->addWidget(eraseGroup);
  side->addStretch();
  side->addWidget(advancedSave_);
  side->addWidget(refresh);
  side->addWidget(exit);
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_, 2);
  layout->addWidget(list_, 4);
  layout->addLayout(previewColumn, 3);
  layout->addLayout(side, 2);

  connect(advancedSave_, &QPushButton::clicked, this, [this] { AdvancedSave(); });
  connect(exit, &QPushButton::clicked, this, [this] { Exit(); });
  connect(refresh, &QPushButton::clicked, this, [this] { AdvancedRefresh(true); });
  // Opening hangs on a click, not on a change of the current item, so setCurrentItem in
  // AdvancedRefresh and OpenFolder does not start a listing.
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OpenFolder(item); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { DocumentChosen(); });
  // The menu appears only with a document selected. The position arrives in viewport coordinates,
  // hence the mapping through the viewport; exec returns null when the menu is dismissed, which
  // matches no action.
  connect(list_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (ChosenDocument() < 0) return;
    QMenu menu(this);
    menu.setObjectName("403");
    QAction* remove = menu.addAction(QText(30201));
    remove->setObjectName("30201");
    if (menu.exec(list_->viewport()->mapToGlobal(at)) == remove) DeleteChosenDocument();
  });
  // Unchecking from code arrives here too: when ShowPreview fails it clears the box, and that
  // drops the picture.
  connect(previewCheck_, &QCheckBox::toggled, this, [this](bool on) {
    if (on)
      ShowPreview();
    else
      DropPreview();
  });
  connect(previousButton_, &QPushButton::clicked, this, [this] { StepPage(-1); });
  connect(nextButton_, &QPushButton::clicked, this, [this] { StepPage(+1); });
  connect(pageEdit_, &QLineEdit::editingFinished, this, [this] { GoToTypedPage(); });
  pageEdit_->installEventFilter(this);
  for (int choice = 0; choice < 3; ++choice)
    connect(rangeRadios_[choice], &QRadioButton::toggled, this, [this, choice](bool on) {
      // A change of choice fires toggled twice, once for the radio going off and once for the one
      // going on; only the latter counts.
      if (on) SetPageRangeChoice(choice);
    });
  // The link goes one way, from the arrows to the edit. AdvancedSave reads the edits, so typed
  // text counts without passing through the spin boxes.
  connect(firstSpin_, &QSpinBox::valueChanged, firstEdit_,
          [this](int value) { firstEdit_->setText(QString::number(value)); });
  connect(lastSpin_, &QSpinBox::valueChanged, lastEdit_,
          [this](int value) { lastEdit_->setText(QString::number(value)); });
}

void CMainDlg::BuildSimpleControls(QWidget* panel) {
  auto* document = Named(new QGroupBox(panel), 2001);
  auto* documentGrid = new QGridLayout(document);
  deviceField_ = FieldLabel(document, 2201);
  boxField_ = FieldLabel(document, 2202);
  fileNumberField_ = FieldLabel(document, 2203);
  dateField_ = FieldLabel(document, 2204);
  pagesField_ = FieldLabel(document, 2205);
  colourField_ = FieldLabel(document, 2206);
  QLabel* fields[] = {deviceField_, boxField_, fileNumberField_, dateField_, pagesField_, colourField_};
  // Captions and values are paired by position: row 0 puts label 2002 beside field 2201 and row 5
  // puts 2007 beside 2206. Reordering the array would put values beside the wrong captions.
  for (int row = 0; row < 6; ++row) {
    documentGrid->addWidget(Named(new QLabel(document), 2002 + row), row, 0);
    documentGrid->addWidget(fields[row], row, 1);
  }
  auto* destination = Named(new QGroupBox(panel), 2008);
  auto* destinationGrid = new QGridLayout(destination);
  destinationField_ = Named(new QLineEdit(destination), 2011);
  destinationField_->setReadOnly(true);
  formatField_ = FieldLabel(destination, 2208);
  auto* destinationLabel = Named(new QLabel(destination), 2009);
  // Lets a mnemonic in the label's text move the focus to the folder field.
  destinationLabel->setBuddy(destinationField_);
  destinationGrid->addWidget(destinationLabel, 0, 0);
  destinationGrid->addWidget(destinationField_, 0, 1);
  destinationGrid->addWidget(Named(new QLabel(destination), 2010), 1, 0);
  destinationGrid->addWidget(formatField_, 1, 1);
  simpleSave_ = Named(new QPushButton(panel), 2101);
  auto* exit = Named(new QPushButton(panel), 2102);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(simpleSave_);
  buttons->addWidget(exit);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(document);
  layout->addWidget(destination);
  layout->addLayout(buttons);
  connect(simpleSave_, &QPushButton::clicked, this, [this] { SimpleSave(); });
  connect(exit, &QPushButton::clicked, this, [this] { Exit(); });
}

void CMainDlg::BuildMenus() {
  auto* bar = new QMenuBar(this);
  bar->setObjectName("402");
  QMenu* settings = bar->addMenu(QText(30001));
  QAction* select = settings->addAction(QText(30302), this, [this] { SelectMfp(); });
  select->setObjectName("30003");
  QAction* basic = settings->addAction(QText(30301), this, [this] { BasicSettings(); });
  basic->setObjectName("30002");
  // The about item, which a system menu would hold.
  settings->addSeparator();
  QAction* about = settings->addAction(QText(30401), this, [this] { CAboutDlg(this).exec(); });
  about->setObjectName("16");
  QMenu* modes = bar->addMenu(QText(30101));
  advancedAction_ = modes->addAction(QText(30303), this, [this] { SwitchMode(kAdvancedMode); });
  advancedAction_->setObjectName("30102");
  simpleAction_ = modes->addAction(QText(30304), this, [this] { SwitchToSimpleMode(); });
  simpleAction_->setObjectName("30103");
  // The check mark shows the current mode, and its action is disabled so that it cannot be chosen,
  // and thereby unchecked, again. SwitchMode keeps both in step afterwards.
  for (QAction* action : {advancedAction_, simpleAction_}) action->setCheckable(true);
  advancedAction_->setChecked(true);
  advancedAction_->setEnabled(false);
  // Given to the layout so that the bar gets its own space above the panels and its height can be
  // read back when the modes are measured.
  layout()->setMenuBar(bar);
}

void CMainDlg::SwitchToSimpleMode() {
  // Lives until SwitchMode returns, and so spans the folder listing that SimpleRefresh asks the
  // device for.
  CProgressDlg preparing(CProgressDlg::kPreparingMode, this);
  SwitchMode(kSimpleMode);
}

// Shows one panel, hides the other and ends with a refresh of the shown one. mode_ is set first
// because ApplyModeSize and, on a failed listing, ShowBoxError read it. Choosing the current mode
// again does nothing, not even a refresh.
void CMainDlg::SwitchMode(int mode) {
  if (mode == mode_) return;
  mode_ = mode;
  advancedPanel_->setVisible(mode == kAdvancedMode);
  simplePanel_->setVisible(mode == kSimpleMode);
  advancedSave_->setDefault(mode == kAdvancedMode);
  simpleSave_->setDefault(mode == kSimpleMode);
  ApplyModeSize();
  advancedAction_->setChecked(mode == kAdvancedMode);
  advancedAction_->setEnabled(mode != kAdvancedMode);
  simpleAction_->setChecked(mode == kSimpleMode);
  simpleAction_->setEnabled(mode != kSimpleMode);
  if (mode == kAdvancedMode)
    AdvancedRefresh(false);
  else
    SimpleRefresh(false);
}

void CMainDlg::ApplyModeSize() {
  const WindowSize size = ModeSize(mode_, measured_[mode_]);
  const QRect frame = geometry();
  QRect work(0, 0, 1024, 768);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) work = screen->availableGeometry();
  // QRect's right and bottom are the last pixel inside, whereas the edges passed here lie one
  // beyond: a frame at left 100 and 400 wide has right() 499 and is passed as 500.
  const Rect placed = PlaceResized({frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1}, size,
                                   {work.left(), work.top(), work.right() + 1, work.bottom() + 1});
  setFixedSize(size.width, size.height);  // the mode's size comes back after any resizing
  move(placed.left, placed.top);
}

// Gives an empty name for an index outside the listed folders, so a stored box index that the
// device no longer has is harmless to look up.
std::u16string CMainDlg::FolderNameOf(int index) const {
  const ScanBoxTables& tables = client_->Tables();
  return index >= 0 && index < tables.folderCount ? client_->FolderName(index) : std::u16string();
}

// Rebuilds the tree and empties the document list. With newListing the device is asked for its
// folders first; without it the tree is drawn from the tables the client already holds. When the
// listing fails, tree and list stay empty.
void CMainDlg::AdvancedRefresh(bool newListing) {
  tree_->clear();
  list_->clear();
  if (newListing) {
    if (client_->Target().empty()) {
      ShowError(this, 21007, 20003);
      DropPreview();
      return;
    }
    if (client_->ListRoot(folderNames_) == 0) {
      ShowError(this, 21001, 20001);
      DropPreview();
      return;
    }
  }
  ScanBoxTables& tables = client_->Tables();
  // Rebuilt from the tables in both cases, so that folderNames_ and the folder records share their
  // indexes even when no new listing was made.
  folderNames_.clear();
  for (int i = 0; i < tables.folderCount; ++i) folderNames_.push_back(FolderNameOf(i));
  if (tables.folderCount > 0) {
    // Each item's handle (its record index + 1) is kept in its folder record.
    auto* root = new QTreeWidgetItem(tree_, {Q(folderNames_[0])});
    root->setIcon(0, PagemillIcon(304));
    // Handles start at 1, which leaves 0 free to mean no folder, as in RelistChosenFolder. The
    // first record is the root and gets 1; record 3 gets 4.
    root->setData(0, kTreeHandleRole, 1);
    tables.folders[0].treeItem = 1;
    QIcon folderIcon = PagemillIcon(302);
    // The icon changes by itself: picture 303 while the item is selected, 302 otherwise.
    folderIcon.addPixmap(PagemillIcon(303).pixmap(16, 16), QIcon::Selected);
    for (int i = 1; i < tables.folderCount; ++i) {
      auto* item = new QTreeWidgetItem(root, {Q(folderNames_[static_cast<std::size_t>(i)])});
      item->setIcon(0, folderIcon);
      item->setData(0, kTreeHandleRole, i + 1);
      tables.folders[static_cast<std::size_t>(i)].treeItem = static_cast<DWORD>(i + 1);
    }
    root->setExpanded(true);
    tree_->setCurrentItem(root);
  }
  DropPreview();
  currentPage_ = 1;
  pageEdit_->setText("1");
}

// Lists the clicked folder. The old documents are removed before anything can fail, so a cancelled
// password or an error leaves an empty list and not another folder's documents.
void CMainDlg::OpenFolder(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  tree_->setCurrentItem(item);
  list_->clear();
  DropPreview();
  const auto handle = static_cast<DWORD>(item->data(0, kTreeHandleRole).toUInt());
  // The folder is named by its tree handle here, with 0 as the index; the simple mode does the
  // reverse. The password is asked for only if the folder is protected and none is saved.
  if (client_->IsFolderProtected(handle, 0) && passwordInfo_.savePassword == 0) {
    if (RunPasswordDialog(this) == 0) return;
    // Read again because the dialog gives back only whether it was confirmed, and the listing
    // below needs the password itself.
    passwordInfo_ = GetPasswordInfo();
  }
  // The root has record index 0 and only groups the boxes, so no documents are listed for it.
  if (client_->FolderIndexOf(handle) == 0) return;
  int error = 0;
  if (client_->ListFolder(handle, 0, passwordInfo_.password, error) == 1)
    FillDocumentList();
  else
    ShowBoxError(error);
}

void CMainDlg::FillDocumentList() {
  list_->clear();
  const BoxDocumentLists lists = client_->DocumentLists();
  // Runs from the last entry to the first, so row numbers differ from table indexes: with three
  // documents the rows from the top carry 2, 1 and 0. Code that needs the document must read the
  // stored index, not the row.
  for (int index = static_cast<int>(lists.names.size()) - 1; index >= 0; --index) {
    const auto i = static_cast<std::size_t>(index);
    auto* row = new QTreeWidgetItem(list_, {Q(lists.names[i]), Q(lists.timestamps[i]), Q(lists.pages[i]),
                                            QText(lists.formats[i] == 0 ? 8001 : 8002)});
    row->setIcon(0, PagemillIcon(301));
    row->setData(0, kTableIndexRole, index);
  }
}

// Returns the table index of the selected row, or -1 without a selection; callers check for a
// negative value before they index the documents.
int CMainDlg::ChosenDocument() const {
  const QList<QTreeWidgetItem*> rows = list_->selectedItems();
  if (rows.isEmpty()) return -1;
  bool ok = false;
  const int index = rows.front()->data(0, kTableIndexRole).toInt(&ok);
  return ok ? index : -1;
}

// Reads the count back from the row's third column, so the columns of FillDocumentList must keep
// their order. Without a selection it is 0, which callers raise to 1 because std::clamp needs a
// lower bound no greater than the upper.
int CMainDlg::ChosenPageCount() const {
  const QList<QTreeWidgetItem*> rows = list_->selectedItems();
  return rows.isEmpty() ? 0 : DecimalOf(rows.front()->text(2).toStdU16String());
}

// Also runs when the selection is lost, and then disables the page controls and clears picture and
// count. The page goes back to 1 before the preview is loaded, so a new document opens at its
// first page.
void CMainDlg::DocumentChosen() {
  currentPage_ = 1;
  pageEdit_->setText("1");
  const bool chosen = ChosenDocument() >= 0;
  for (QWidget* control : std::initializer_list<QWidget*>{previousButton_, nextButton_, pageEdit_})
    control->setEnabled(chosen);
  if (!chosen) {
    DropPreview();
    pageCountText_->clear();
    return;
  }
  pageCountText_->setText(QString::number(ChosenPageCount()) + QText(10005));
  if (previewCheck_->isChecked()) ShowPreview();
}

void CMainDlg::DropPreview() { picture_->SetImage({}); }

DrawRect CMainDlg::PreviewRect() const { return picture_->Rect(); }

void CMainDlg::ShowPreview() {
  const int document = ChosenDocument();
  if (document < 0) return;
  // Brings the page into the document's range before it is fetched: page 7 of a document with 3
  // pages becomes 3.
  currentPage_ = std::clamp(currentPage_, 1, std::max(1, ChosenPageCount()));
  pageEdit_->setText(QString::number(currentPage_));
  // Works in two steps: the client puts the page into the preview folder, then the image is read
  // from the file that PageFile names for the same document and page. A failure of either ends in
  // a null image and one message.
  const QImage image = client_->LoadPreviewPage(document, currentPage_) == 1
                           ? LoadPageImage(ScanBoxClient::PageFile(
                                 GetWorkFolders().preview,
                                 client_->Tables().documents[static_cast<std::size_t>(document)], currentPage_))
                           : QImage();
  if (image.isNull()) {
    ShowError(this, 21004, 20001);
    // Clearing the box stops later page steps from trying, and failing, again until the user turns
    // the preview back on.
    previewCheck_->setChecked(false);
    DropPreview();
    return;
  }
  picture_->SetImage(image);
}

void CMainDlg::StepPage(int step) {
  // At either end the clamp gives back the same page, so a step on from page 3 of 3 returns below
  // without loading the preview again.
  const int page = std::clamp(currentPage_ + step, 1, std::max(1, ChosenPageCount()));
  if (page == currentPage_) return;
  currentPage_ = page;
  pageEdit_->setText(QString::number(page));
  if (previewCheck_->isChecked()) ShowPreview();
}

// Called when editing ends and, through eventFilter, on Enter. An empty field gets the current
// page back; a number out of range is moved to the nearest page, so 99 in a document of 12 pages
// becomes 12.
void CMainDlg::GoToTypedPage() {
  if (pageEdit_->text().isEmpty()) {
    pageEdit_->setText(QString::number(currentPage_));
    return;
  }
  const int page = std::clamp(DecimalOf(pageEdit_->text().toStdU16String()), 1, std::max(1, ChosenPageCount()));
  // Written before the comparison, so the field is corrected even if the page itself does not
  // change.
  pageEdit_->setText(QString::number(page));
  if (page == currentPage_) return;
  currentPage_ = page;
  if (previewCheck_->isChecked()) ShowPreview();
}

void CMainDlg::SetPageRangeChoice(int choice) {
  rangeChoice_ = choice;
  const bool pages = choice == kRangePages;
  for (QWidget* control : std::initializer_list<QWidget*>{firstEdit_, lastEdit_, firstSpin_, lastSpin_})
    control->setEnabled(pages);
  if (!pages) return;
  firstSpin_->setValue(1);
  lastSpin_->setValue(1);
  // Set directly as well, because a spin box already at 1 does not signal a change and would leave
  // an older typed number in its edit.
  firstEdit_->setText("1");
  lastEdit_->setText("1");
}

// Saves the chosen pages under a name from the file dialog. Document and range are checked first,
// so the user is not asked for a name that could not be used.
void CMainDlg::AdvancedSave() {
  const int document = ChosenDocument();
  if (document < 0) {
    ShowError(this, 21010, 20002);
    return;
  }
  const auto range = SavePageRange(rangeChoice_, currentPage_, firstEdit_->text().toStdU16String(),
                                   lastEdit_->text().toStdU16String(), ChosenPageCount());
  if (!range) {
    ShowError(this, 21011, 20002);
    return;
  }
  const bool blackAndWhite = client_->Tables().documents[static_cast<std::size_t>(document)].imageFormat == 0;
  FileDialogRequest request;
  request.owner = this;
  request.initialFolder = settingInfo_.folderPath;
  request.types = SaveTypes(blackAndWhite);
  request.selectedType = PreselectedSaveType(blackAndWhite, settingInfo_);
  std::unique_ptr<IConvertor> convertor;
  // Comes back to the dialog until a convertor accepts the target and the user confirms it;
  // cancelling the dialog is the other way out. The last chosen type is kept for the next round.
  while (true) {
    const auto answer = RunFileDialog(request);
    if (!answer) return;
    const std::string name = SaveFileName(platform::WideToUtf8(answer->path), blackAndWhite, answer->type);
    request.selectedType = answer->type;
    // The type follows the final file name, not the dialog's type alone. If no convertor can be
    // made for it, the dialog opens again.
    if (CreateConvertor(blackAndWhite, ConvertorTypeFromFileName(name), convertor) == nullptr) continue;
    const fs::path path(name);
    // The checks stop at the first failure, so the user is asked to confirm only once the
    // convertor has taken name, folder and pages.
    if (convertor->Open(path.parent_path(), path.filename().string()) == 0 &&
        convertor->SetDestinationFolder(GetWorkFolders().save) == 0 &&
        convertor->SetOptions(range->first, range->last) == 0 && ConfirmSaveTargets(*convertor, this))
      break;
    // The rejected convertor is closed and destroyed before the next round puts a new one into the
    // same pointer.
    convertor->Close();
    DestroyConvertor(convertor);
  }
  const bool saved = StartConversion(*this, document, *convertor);
  DestroyConvertor(convertor);
  // Nothing is deleted unless the conversion succeeded, so a failed or cancelled save keeps the
  // document in the box.
  if (!saved) return;
  if (deleteCheck_->isChecked()) {
    int error = 0;
    if (client_->DeleteDocument(document, &error) != 1) ShowBoxError(error);
    // Done even if the deletion failed, since removed documents shift the indexes that the rows
    // carry and the list must match the tables.
    RelistChosenFolder(false);
  }
}

// Lists the tree's current folder again with the password at hand, without asking for one. The
// flag decides what happens when it fails with no error code: true shows the general listing
// message and empties the list, false leaves it to ShowBoxError with 0.
void CMainDlg::RelistChosenFolder(bool messageWithoutCode) {
  QTreeWidgetItem* folder = tree_->currentItem();
  const auto handle = folder != nullptr ? static_cast<DWORD>(folder->data(0, kTreeHandleRole).toUInt()) : 0;
  int error = 0;
  if (handle != 0 && client_->ListFolder(handle, 0, passwordInfo_.password, error) == 1) {
    FillDocumentList();
    return;
  }
  if (messageWithoutCode && error == 0) {
    ShowError(this, 21001, 20001);
    list_->clear();
    return;
  }
  ShowBoxError(error);
}

void CMainDlg::DeleteChosenDocument() {
  const int document = ChosenDocument();
  if (document < 0) return;
  if (client_->DeleteDocument(document) != 1) {
    ShowBoxError(0);
    return;
  }
  RelistChosenFolder(true);
}

// Shows the message for a box error code and undoes what the error makes invalid. Code 0 is passed
// where a call failed without giving a code.
void CMainDlg::ShowBoxError(int code) {
  const BoxErrorMessage message = BoxErrorOf(code);
  ShowError(this, message.text, 20001);
  if (message.forgetsPassword) {
    passwordInfo_.savePassword = 0;
    // The stored record is read afresh and only its flag changed, so the other stored values stay
    // as they are. The member gets the same flag, because OpenFolder and SimpleRefresh test that
    // one.
    PasswordInfo current = GetPasswordInfo();
    current.savePassword = 0;
    SetPasswordInfo(current);
  }
  if (mode_ == kSimpleMode) ResetSimpleFields(true);
}

void CMainDlg::ResetSimpleFields(bool clearDocument) {
  const MFPInfo device = GetMfpInfo();
  // The device is shown by its name; the IPv4 address stands in only when the name is empty and
  // the device is not on USB. An unnamed USB device therefore gets an empty field.
  deviceField_->setText(
      Q(!settingInfo_.machineName.empty() || device.isUSB != 0 ? settingInfo_.machineName : device.ipv4Address));
  destinationField_->setText(Q(settingInfo_.folderPath));
  if (clearDocument) ShowSimpleEntry(-1);
}

// Fills the fields from one entry of simpleLists_; an index outside the list, such as -1, clears
// them. SimpleSave reads the page count and the format back from these labels, so they are more
// than display.
void CMainDlg::ShowSimpleEntry(int index) {
  if (index < 0 || index >= static_cast<int>(simpleLists_.names.size())) {
    for (QLabel* field : {fileNumberField_, dateField_, pagesField_, colourField_, formatField_}) field->clear();
    return;
  }
  const auto i = static_cast<std::size_t>(index);
  const bool colour = simpleLists_.formats[i] != 0;
  fileNumberField_->setText(Q(simpleLists_.names[i]));
  dateField_->setText(Q(simpleLists_.timestamps[i]));
  pagesField_->setText(Q(simpleLists_.pages[i]));
  colourField_->setText(QText(colour ? 8002 : 8001));
  // These words are compared by SimpleOutputType, so they must not be translated or changed here
  // alone.
  formatField_->setText(colour ? (settingInfo_.colorFormat == 1 ? "JPEG" : "PDF")
                               : (settingInfo_.monoFormat == 1 ? "TIFF" : "PDF"));
}

// Reads settings and passwords again, lists the configured box and shows its current document.
// Lists and cursor are emptied first, so that an early return does not leave documents of the
// previous box to be saved.
void CMainDlg::SimpleRefresh(bool newListing) {
  settingInfo_ = GetSettingInfo();
  passwordInfo_ = GetPasswordInfo();
  simpleLists_ = {};
  cursor_.Listed(0);
  int rootResult = 0;
  if (newListing) {
    rootResult = client_->ListRoot(folderNames_);
    if (rootResult == 0) {
      ShowBoxError(0);
      return;
    }
  }
  ResetSimpleFields(true);
  boxField_->setText(Q(FolderNameOf(settingInfo_.boxIndex)));
  int lastListing = 0;
  // Repeats only for error 807, which leads to the password question; other errors end it after
  // their message. The dialog opens only while savePassword is 0, a flag that ShowBoxError clears
  // for errors that forget the password.
  while (true) {
    if (rootResult == 807 || lastListing == 807 || client_->IsFolderProtected(0, settingInfo_.boxIndex)) {
      if (passwordInfo_.savePassword == 0) {
        if (RunPasswordDialog(this) == 0) {
          ShowSimpleEntry(-1);
          return;
        }
        passwordInfo_ = GetPasswordInfo();
      }
    }
    int error = 0;
    if (client_->ListFolder(0, settingInfo_.boxIndex, passwordInfo_.password, error) == 1) {
      simpleLists_ = client_->DocumentLists();
      // The sort gets the client's tables too. The cursor's index is later used both in
      // simpleLists_ and for the client's documents, so the two must stay in the same order.
      SortDocumentsByTime(simpleLists_, client_->Tables());
      cursor_.Listed(static_cast<int>(simpleLists_.names.size()));
      ShowSimpleEntry(cursor_.Current());
      return;
    }
    ShowBoxError(error);
    if (error != 807) return;
    lastListing = 807;
  }
}

void CMainDlg::SimpleSave() {
  const int document = cursor_.Current();
  if (document < 0) {
    ShowError(this, 21010, 20002);
    return;
  }
  const int last = DecimalOf(pagesField_->text().toStdU16String());
  const bool blackAndWhite = simpleLists_.formats[static_cast<std::size_t>(document)] == 0;
  std::unique_ptr<IConvertor> convertor;
  // Stays E_FAIL if no convertor can be created, so that case reaches the same message as a failed
  // setup step.
  HRESULT result = E_FAIL;
  if (CreateConvertor(blackAndWhite, SimpleOutputType(formatField_->text()), convertor) != nullptr &&
      (result = convertor->Open(fs::path(platform::WideToUtf8(settingInfo_.folderPath)), std::nullopt)) == 0 &&
      (result = convertor->SetDestinationFolder(GetWorkFolders().save)) == 0)
    result = convertor->SetOptions(1, last);
  if (result != 0) {
    ShowMessage(this, FillFormat(Text(21017), u"%d", platform::Utf8ToWide(std::to_string(ErrorNumberOf(result)))),
                Text(20002), MB_ICONERROR);
    return;
  }
  if (!ConfirmSaveTargets(*convertor, this)) return;
  const bool saved = StartConversion(*this, document, *convertor);
  DestroyConvertor(convertor);
  if (!saved) return;
  if (settingInfo_.deleteFile == 1) {
    int error = 0;
    if (client_->DeleteDocument(document, &error) != 1) ShowBoxError(error);
  }
  // The box is not listed again after a save. The cursor is told of it, and the fields then show
  // the entry it gives, or are cleared if there is none.
  cursor_.Saved();
  ShowSimpleEntry(cursor_.Current());
}

void CMainDlg::BasicSettings() {
  // The settings dialog is given the folder names, so they are fetched now if no listing has
  // filled them yet.
  if (mode_ == kAdvancedMode && folderNames_.empty()) client_->ListRoot(folderNames_);
  if (RunBasicSettings(settingInfo_, this, folderNames_) != 1) return;
  if (mode_ == kAdvancedMode)
    deleteCheck_->setChecked(settingInfo_.deleteFile != 0);
  else
    SimpleRefresh(false);
}

// A result of 0 changes nothing. With 1 a new client is made for the device now stored and the
// view is drawn without a new root listing; any other result keeps the client and lists the root
// again.
void CMainDlg::SelectMfp() {
  const int chosen = SelectDeviceAtStart(nullptr, false, settings_, this);
  if (chosen == 0) return;
  if (chosen == 1) client_ = std::make_unique<ScanBoxClient>(GetMfpInfo(), Libraries().xml, Libraries().stillImage);
  if (mode_ == kAdvancedMode)
    AdvancedRefresh(chosen != 1);
  else
    SimpleRefresh(chosen != 1);
}

// The common end for both exit buttons and the window's close button: empties the work folders and
// saves the settings before the dialog is finished.
void CMainDlg::Exit() {
  CreateWorkFolders(ProgramFolder());
  CleanFolder(GetWorkFolders().save);
  CleanFolder(GetWorkFolders().preview);
  SaveSettings(settings_);
  done(QDialog::Accepted);
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pageEdit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter is swallowed here, since passing it on would let the dialog press its default button,
    // which in advanced mode starts a save.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      GoToTypedPage();
      return true;
    }
  }
  return CConvertDlg::eventFilter(watched, event);
}

void CMainDlg::closeEvent(QCloseEvent* event) {
  // The event is refused so that Qt does not close the window itself; Exit cleans up and ends the
  // dialog through done.
  event->ignore();
  Exit();
}

}  // namespace pagemill
