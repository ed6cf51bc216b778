/*
 * Builds the dialog page on which the user browses the scan box, previews pages and starts a
 * download. The tree chooses a folder, the shared browser lists it, and FillList shows the
 * entries; a click on a document makes it current, and the page field then drives ShowPage. List
 * items hold their index into the browser's entries, so the list must be filled again whenever
 * those change. Download hands the controls' choices to the browser, while Save stores them. After
 * CreateScanBoxPage, StartScanBoxPage must connect to the device before there is anything to show.
 */
#include "twain_datasource/scan_box_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "twain_datasource/box_browser.h"
#include "box_choices.h"
#include "box_views.h"
#include "twain_datasource/box_page_rules.h"
#include "twain_datasource/box_password.h"
#include "twain_datasource/capabilities.h"
#include "twain_datasource/dialog_text.h"
#include "twain_datasource/module_settings.h"
#include "twain_datasource/page_bitmap.h"
#include "twain_datasource/page_cache.h"
#include "twain_datasource/page_convert.h"
#include "twain_datasource/source_kind.h"
#include "twain_datasource/source_state.h"
#include "twain_datasource/source_ui.h"
#include "twain_datasource/transfer_queue.h"

namespace tavds {
namespace {

constexpr DialogText kPreview{"1015", 20220, "Pre&view"};
constexpr DialogText kDownload{"1007", 20221, "&Download"};
constexpr DialogText kSelectDevice{"1037", 20222, "Sele&ct MFP ..."};
constexpr DialogText kRefresh{"1009", 20224, "Refres&h"};
constexpr DialogText kSave{"1031", 20226, "&Save"};
constexpr DialogText kDefault{"1032", 20227, "Defaul&t"};
constexpr DialogText kExit{"IDCANCEL", 20228, "&Exit"};
constexpr UINT kColumnTitles[kListColumns] = {32, 33, 34, 30005};
constexpr UINT kTextPages = 160, kTextImageInfo = 161, kTextRename = 64, kTextDelete = 65, kAskDeleteOne = 112,
               kAskDeleteMany = 113;
constexpr int kFieldDigits = 4;

BoxTransport& Transport() { return kSourceKind.boxTransport(); }

class ScanBoxPage : public QWidget {
 public:
  explicit ScanBoxPage(QWidget* parent) : QWidget(parent), browser_(Browser()) {
    setObjectName("CScanBoxPage");
    // Read before BuildControls, which needs it for the columns and the choices.
    color_ = ReadSettingInt("Color", 1) != 0;
    BuildControls();
    browser_.SetPasswordQuestion([this] { return AskBoxPassword(this); });
    // A failed request leaves nothing chosen (once the command in progress is over).
    SetRequestFailureHandler([list = QPointer<QTreeWidget>(list_)] {
      // The QPointer turns null when the list is deleted, so a late failure touches no dead
      // widget.
      if (list)
        QMetaObject::invokeMethod(
            list, [list] { list->clearSelection(); }, Qt::QueuedConnection);
    });
    LoadSettings(LoadBoxBrowserSettings());
    // A change in the choices enables Save, so the button goes off again after loading, when
    // nothing differs from the stored settings.
    save_->setEnabled(false);
  }

  // The browser outlives the page: it asks nobody once the page has gone.
  ~ScanBoxPage() override {
    browser_.SetPasswordQuestion({});
    SetRequestFailureHandler({});
  }

  // Connects, with the device question offered where the source has one, then fills the tree and
  // the list. On false the page stays unfilled and the caller decides what to do.
  bool Start() {
    const bool listed = ConnectScanBox(browser_, kSourceKind.boxTransport, [] {
      return kSourceKind.askDeviceSettings && kSourceKind.askDeviceSettings(nullptr);
    });
    if (!listed) return false;
    FillTree();
    Refresh();
    download_->setFocus();
    return true;
  }

  // Download and Exit do nothing while a name is being edited, so a key meant for the editor
  // cannot start them.
  bool Editing() const { return tree_->Editing() || list_->Editing(); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // Column widths are shares of the viewport, so they are worked out again whenever its size may
    // have changed.
    SizeColumns();
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    SizeColumns();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The root node is not chosen with the mouse.
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // On empty space itemAt gives null, which differs from the root once the tree is filled.
      // Returning true swallows the press before the tree sees it.
      if (tree_->itemAt(mouse->position().toPoint()) == tree_->topLevelItem(0)) return true;
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Delete) {
        Delete();
        return true;
      }
      // The filter runs before the list handles the key, so the flag is already set when the
      // resulting SelectionChanged asks for it.
      if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right ||
          key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp || key == Qt::Key_PageDown)
        selectionMoved_ = true;
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  template <typename T>
  T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
  }

  QPushButton* Button(const DialogText& text) { return Named(new QPushButton(DialogTextOf(text), this), text.control); }

  void BuildControls() {
    tree_ = Named(new BoxView(this), "1000");
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    tree_->setItemDelegate(new LabelDelegate(tree_, [this](const QModelIndex& index, const QString& name) {
      return RenameFolderNode(tree_->itemFromIndex(index), name);
    }));
    // Mouse events of an item view arrive at its viewport, but key events at the view itself; that
    // is why the list below is filtered directly.
    tree_->viewport()->installEventFilter(this);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { FolderChosen(item); });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { TreeMenu(at); });

    list_ = Named(new BoxView(this), "1001");
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    list_->setItemDelegate(new LabelDelegate(list_, [this](const QModelIndex& index, const QString& name) {
      return RenameListItem(list_->itemFromIndex(index), name);
    }));
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->installEventFilter(this);
    list_->header()->setSectionsClickable(true);
    list_->header()->setSortIndicatorShown(true);
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { ColumnClicked(column); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ItemClicked(item); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { Download(); });
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ListMenu(at); });
    BuildColumns();

    previewBox_ = Named(new QCheckBox(DialogTextOf(kPreview), this), kPreview.control);
    connect(previewBox_, &QCheckBox::clicked, this, [this] { PreviewClicked(); });
    previous_ = Named(new QPushButton(style()->standardIcon(QStyle::SP_ArrowLeft), "", this), "1017");
    next_ = Named(new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), "", this), "1016");
    pageField_ = Named(new QLineEdit("1", this), "1012");
    LimitToTypedDigits(pageField_, kFieldDigits);
    pageField_->setFixedWidth(pageField_->fontMetrics().horizontalAdvance("00000") + 12);
    connect(pageField_, &QLineEdit::textChanged, this, [this] { PageFieldChanged(); });
    // The value is forced into range only when editing ends, so the user can empty the field and
    // type a new number.
    connect(pageField_, &QLineEdit::editingFinished, this, [this] { SetPageField(PageField()); });
    // SetPageField limits the result, so going back from page 1 or on from the last page changes
    // nothing.
    connect(previous_, &QPushButton::clicked, this, [this] { SetPageField(PageField() - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { SetPageField(PageField() + 1); });
    pageCount_ = Named(new QLabel(this), "1010");
    imageInfo_ = Named(new QLabel(this), "1011");
    // The preview takes no clicks; a label shows its picture as drawn (a disabled one would grey it).
    preview_ = Named(new QLabel(this), "1033");
    preview_->setFixedSize(150, 200);
    // The picture is painted into this image, which has the label's size, and the label then gets
    // a pixmap made from it.
    previewImage_ = QImage(preview_->size(), QImage::Format_RGB32);
    ClearPreview();

    choices_ = new BoxChoices(this, browser_, color_, [this] { save_->setEnabled(true); });

    download_ = Button(kDownload);
    download_->setDefault(true);
    selectDevice_ = Button(kSelectDevice);
    // Only the network source chooses its device.
    selectDevice_->setVisible(kSourceKind.askDeviceSettings != nullptr);
    selectDevice_->setEnabled(kSourceKind.askDeviceSettings != nullptr);
    auto* refresh = Button(kRefresh);
    save_ = Button(kSave);
    auto* defaults = Button(kDefault);
    auto* exit = Button(kExit);
    connect(download_, &QPushButton::clicked, this, [this] { Download(); });
    connect(selectDevice_, &QPushButton::clicked, this, [this] { SelectDevice(); });
    connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(save_, &QPushButton::clicked, this, [this] { Save(); });
    connect(defaults, &QPushButton::clicked, this, [this] { Default(); });
    connect(exit, &QPushButton::clicked, this, [this] {
      if (!Editing()) NotifyCloseDSReq();
    });

    auto* pages = new QHBoxLayout;
    pages->addWidget(previewBox_);
    pages->addWidget(previous_);
    pages->addWidget(pageField_);
    pages->addWidget(next_);
    pages->addWidget(pageCount_, 1);
    auto* browse = new QGridLayout;
    browse->addWidget(tree_, 0, 0);
    browse->addWidget(list_, 0, 1);
    browse->setColumnStretch(1, 2);
    auto* left = new QVBoxLayout;
    left->addLayout(browse, 1);
    left->addLayout(pages);
    left->addWidget(imageInfo_);
    left->addWidget(choices_);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(preview_);
    for (QPushButton* button : {download_, selectDevice_, refresh, save_, defaults, exit}) buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
  }

  void BuildColumns() {
    list_->clear();
    list_->setColumnCount(kListColumns);
    QStringList titles;
    for (UINT id : kColumnTitles) titles << Local(ModuleText(id));
    list_->setHeaderLabels(titles);
    RightAligned(list_->headerItem());
    // The last column is shown only when the Color setting is on, and SizeColumns divides the
    // width by the same flag.
    list_->setColumnHidden(3, !color_);
    SizeColumns();
  }

  void SizeColumns() {
    const int width = list_->viewport()->width();
    // A column with a share of 0 is left alone. A share of 25 in a viewport 410 pixels wide gives
    // 102.
    for (int column = 0; column < kListColumns; ++column)
      if (ColumnPercent(column, color_) > 0)
        list_->header()->resizeSection(column, width * ColumnPercent(column, color_) / 100);
  }

  // The stored choices into the controls, with the load rules applied.
  void LoadSettings(const BoxBrowserSettings& settings) {
    choices_->Load(settings);
    // The stored number may be beyond the last column. It is limited while still unsigned, so a
    // huge value cannot turn negative in the cast.
    sortColumn_ = static_cast<int>(std::min<DWORD>(settings.values[3], kListColumns - 1));
    ascending_ = settings.values[4] != 0;
    previewBox_->setChecked(settings.values[5] != 0);
    Sort();
  }

  // The controls as the choices a download and Save take.
  BoxBrowserSettings ReadChoices() const {
    // Starting from the defaults gives a defined value to fields that no control sets.
    BoxBrowserSettings choices = DefaultBoxBrowserSettings();
    choices_->Read(choices);
    choices.SortColumn() = static_cast<DWORD>(sortColumn_);
    choices.SortOrder() = ascending_ ? 1 : 0;
    choices.Preview() = previewBox_->isChecked() ? 1 : 0;
    return choices;
  }

  void ApplyChoices() {
    browser_.Choices() = ReadChoices();
    choices_->ApplyPaperSize();
  }

  int CurrentPages() const {
    const ScanBoxDocumentEntry* document = browser_.Document(browser_.CurrentDocument());
    return document ? static_cast<int>(document->pages) : 0;
  }

  int PageField() const { return pageField_->text().toInt(); }

  // The page field within 1 and the pages.
  void SetPageField(int value) {
    // std::clamp needs an upper bound not below the lower one, so having no current document
    // counts as one page. With 12 pages, 0 becomes 1 and 40 becomes 12.
    const int page = std::clamp(value, 1, std::max(CurrentPages(), 1));
    // The text is compared as well as the number, so 007 is rewritten as 7.
    if (PageField() != page || pageField_->text() != QString::number(page)) pageField_->setText(QString::number(page));
  }

  void PageFieldChanged() {
    browser_.SetPageField(PageField());
    const int page = PageField();
    // Numbers out of range are ignored while the user types. Typing 12 into an empty field shows
    // page 1 and then page 12, if the document has that many.
    if (browser_.CurrentDocument() >= 0 && page >= 1 && page <= CurrentPages()) ShowPage(page);
  }

  // The tree: the root, then a node per folder of the root listing, expanded.
  void FillTree() {
    // Without the blocker, changes to the current item would run FolderChosen and list a folder in
    // the middle of filling.
    const QSignalBlocker block(tree_);
    tree_->clear();
    const auto& folders = browser_.Folders();
    // Relies on the root being entry 0 even when the device gave it no name.
    std::string rootName = folders.front().name;
    // An unnamed root shows the first 16 characters of the device address, or USB when the source
    // has no address function.
    if (rootName.empty()) rootName = kSourceKind.deviceAddress ? kSourceKind.deviceAddress().substr(0, 16) : "USB";
    auto* root = new QTreeWidgetItem(tree_, QStringList(Local(rootName)));
    root->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));
    root->setData(0, kEntryRole, 0);
    for (std::size_t i = 1; i < folders.size(); ++i) AddFolderNode(root, i);
    root->setExpanded(true);
  }

  QTreeWidgetItem* AddFolderNode(QTreeWidgetItem* parent, std::size_t folder) {
    const ScanBoxFolderEntry& entry = browser_.Folders()[folder];
    auto* node = new QTreeWidgetItem(parent, QStringList(Local(entry.name)));
    QIcon icon;
    icon.addPixmap(style()->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal, QIcon::Off);
    icon.addPixmap(style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected, QIcon::Off);
    node->setIcon(0, icon);
    node->setData(0, kEntryRole, static_cast<qulonglong>(folder));
    // The flag is also what TreeMenu tests before it offers Rename.
    if (entry.attribute & kEntryRenamable) node->setFlags(node->flags() | Qt::ItemIsEditable);
    node->setExpanded(true);
    return node;
  }

  // Searches the whole tree. Null means that the folder has no node yet, which FillList takes as
  // the sign to add one.
  QTreeWidgetItem* FolderNode(std::size_t folder) const {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
      if ((*it)->data(0, kEntryRole).toULongLong() == folder) return *it;
    return nullptr;
  }

  void FolderChosen(QTreeWidgetItem* node) {
    // Qt passes null when the tree loses its current item, as it does when cleared.
    if (!node) return;
    const std::size_t folder = node->data(0, kEntryRole).toULongLong();
    list_->clear();
    // Reset first, because the current document is an index into the entries that the next call
    // may replace.
    ResetPageDisplay();
    // The root lists nothing; a folder is listed with its box password asked once.
    browser_.SelectFolder(Transport(), folder);
    FillList();
  }

  // Refresh: the selected node's folder listed again into the list.
  void Refresh() {
    list_->clear();
    ResetPageDisplay();
    // The root, folder 0, is not asked for again; the list is then filled from what the browser
    // holds.
    if (browser_.SelectedFolder() != 0) browser_.Refresh(Transport());
    FillList();
  }

  void FillList() {
    // Keeps SelectionChanged from running against a half-filled list.
    const QSignalBlocker block(list_);
    list_->clear();
    const auto& entries = browser_.Entries();
    QTreeWidgetItem* node = FolderNode(browser_.SelectedFolder());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const ScanBoxDocumentEntry& entry = entries[i];
      auto* item = new ListItem(entry, sortColumn_);
      for (int column = 0; column < kListColumns; ++column) item->setText(column, Local(ListText(entry, column)));
      RightAligned(item);
      // This is the index into Entries(), not the row: sorting moves the rows, but the index
      // travels with its item.
      item->setData(0, kEntryRole, static_cast<qulonglong>(i));
      item->setIcon(0, style()->standardIcon(entry.fileId == 0 ? QStyle::SP_DirClosedIcon : QStyle::SP_FileIcon));
      if (entry.attribute & kEntryRenamable) item->setFlags(item->flags() | Qt::ItemIsEditable);
      list_->addTopLevelItem(item);
      // A file id of 0 marks a folder. It gets a tree node only if none carries its index, so
      // refreshing does not add it twice.
      if (entry.fileId == 0 && node) {
        const std::size_t folder = browser_.AddSubFolder(entry);
        if (!FolderNode(folder)) {
          const QSignalBlocker blockTree(tree_);
          AddFolderNode(node, folder);
          node->setExpanded(true);
        }
      }
    }
    Sort();
  }

  void Sort() {
    list_->sortItems(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    list_->header()->setSortIndicator(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
  }

  void ColumnClicked(int column) {
    // Another click on the sorted column reverses the order, while a new column starts descending.
    // From column 1 descending, clicking 1 gives ascending, and clicking 2 then gives 2
    // descending.
    ascending_ = column == sortColumn_ ? !ascending_ : false;
    sortColumn_ = column;
    Sort();
    save_->setEnabled(true);
  }

  // Gives -1 for a null item, so callers can test the range without testing the pointer.
  static int EntryOf(const QTreeWidgetItem* item) { return item ? item->data(0, kEntryRole).toInt() : -1; }

  // The indices come in the order of the rows on screen, not in the order in which the user picked
  // them.
  std::vector<int> SelectedEntries() const {
    std::vector<int> selected;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
      if (list_->topLevelItem(i)->isSelected()) selected.push_back(EntryOf(list_->topLevelItem(i)));
    return selected;
  }

  void SelectionChanged() {
    browser_.SetSelection(SelectedEntries());
    // A selection moved by the keyboard, or more than one item, shows no page.
    if (selectionMoved_ || browser_.Selection().size() > 1) ResetPageDisplay();
    // The flag covers one selection change only, so a later mouse click can show its page.
    selectionMoved_ = false;
  }

  void ItemClicked(QTreeWidgetItem* item) {
    const auto& selection = browser_.Selection();
    // Qt changes the selection on the press and reports the click on the release, so the browser's
    // selection is current here. A click with Ctrl or Shift that leaves several items or none
    // selected stops at this line.
    if (selection.size() != 1 || selection.front() != EntryOf(item)) return;
    const int entry = EntryOf(item);
    // Another click on the same document keeps the range the user has entered.
    if (entry != browser_.CurrentDocument()) choices_->SetRangeFields(1, 1);
    const ScanBoxDocumentEntry& clicked = browser_.Entries()[entry];
    if (clicked.fileId == 0) {
      // Chosen once the click is over: choosing the folder lists it, which empties this list.
      if (QTreeWidgetItem* node = FolderNode(browser_.AddSubFolder(clicked)))
        QMetaObject::invokeMethod(
            this, [this, node] { tree_->setCurrentItem(node); }, Qt::QueuedConnection);
      return;
    }
    MakeCurrent(entry);
  }

  // The document becomes current: its page count, page field 1 (which shows the page), range
  // spins 1 to its pages.
  void MakeCurrent(int entry) {
    // Must come first: CurrentPages and the page display below both read the current document.
    browser_.SetCurrentDocument(entry);
    const int pages = CurrentPages();
    pageCount_->setText(Local(FillIn(ModuleText(kTextPages), {std::to_string(pages)})));
    choices_->LimitRange(pages);
    // setText emits textChanged only if the text differs, so with 1 already in the field the
    // handler is called directly; otherwise the first page would not appear.
    if (pageField_->text() == "1")
      PageFieldChanged();
    else
      pageField_->setText("1");
  }

  void ResetPageDisplay() {
    browser_.ResetPageDisplay();
    // Only the path is forgotten. The file stays in the temporary folder, where GetBoxFile finds
    // it when the page is wanted again.
    ForgetCurrentPageFile();
    ClearPreview();
    {
      // textChanged would otherwise run PageFieldChanged in the middle of the reset.
      const QSignalBlocker block(pageField_);
      pageField_->setText("1");
    }
    choices_->LimitRange(1);
    choices_->SetRangeFields(1, 1);
    pageCount_->clear();
    imageInfo_->clear();
  }

  void PreviewClicked() {
    save_->setEnabled(true);
    if (!previewBox_->isChecked()) {
      ClearPreview();
      return;
    }
    const auto& selection = browser_.Selection();
    if (selection.size() != 1 || !browser_.Document(selection.front())) return;
    // An item reached by keyboard is selected but not current, because SelectionChanged reset the
    // display. Ticking the preview makes it current here.
    if (browser_.CurrentDocument() != selection.front()) {
      browser_.SetCurrentDocument(selection.front());
      pageCount_->setText(Local(FillIn(ModuleText(kTextPages), {std::to_string(CurrentPages())})));
      choices_->LimitRange(CurrentPages());
    }
    ShowPage(std::clamp(PageField(), 1, std::max(CurrentPages(), 1)));
  }

  // The page previewed, or its size and resolution from the device.
  void ShowPage(int page) {
    ClearPreview();
    const ScanBoxDocumentEntry* document = browser_.Document(browser_.CurrentDocument());
    if (!document) return;
    bool shown = false;
    if (previewBox_->isChecked()) {
      PageImageInfo info;
      // The steps depend on their order: GetBoxFile sets the current page file, the converter
      // reads it and selects the bitmap, and DrawPreview draws that bitmap. The first failure
      // skips the rest. The null targets ask for the page without resampling.
      shown = GetBoxFile(document->fileId, page) &&
              (document->imageFormat != 0 ? ConvertJpegPageToBitmap(CurrentPageFile(), 1, nullptr, info)
                                          : ConvertTiffPageToBitmap(CurrentPageFile(), 1, nullptr, info)) &&
              DrawPreview();
    } else {
      BoxPageInfo info;
      // With the preview off, only the page's figures are requested and no image is fetched.
      shown = GetBoxImageInfo(Transport(), document->fileId, page, info);
      if (shown)
        imageInfo_->setText(Local(
            FillIn(ModuleText(kTextImageInfo), {std::to_string(info.xPixel), std::to_string(info.yPixel),
                                                std::to_string(info.xResolution), std::to_string(info.yResolution)})));
    }
    // Clears the page count and image text as well, so they do not describe a page that could not
    // be shown.
    if (!shown) ResetPageDisplay();
  }

  void ClearPreview() {
    ClearPagePreview(previewImage_);
    preview_->setPixmap(QPixmap::fromImage(previewImage_));
  }

  bool DrawPreview() {
    if (!DrawPagePreview(previewImage_, CurrentBitmap().path)) return false;
    preview_->setPixmap(QPixmap::fromImage(previewImage_));
    return true;
  }

  void Download() {
    if (Editing()) return;
    // The choices go to the browser before DownloadSelected, so the download works with what the
    // controls show now, saved or not.
    ApplyChoices();
    browser_.SetSelection(SelectedEntries());
    DownloadSelected();
  }

  void Save() {
    BoxBrowserSettings settings = ReadChoices();
    // Replaces the value from ReadChoices with one derived from the browser's conversion flag and
    // the current X resolution.
    settings.Resolution() = SavedResolutionChoice(browser_.convertResolution, CurrentXResolution());
    SaveBoxBrowserSettings(settings);
    download_->setDefault(true);
    save_->setEnabled(false);
  }

  void Default() {
    ClearPreview();
    LoadSettings(DefaultAndLoadBoxBrowserSettings());
    download_->setDefault(true);
    // Comes after LoadSettings, during which the choices' callback may enable Save.
    save_->setEnabled(false);
  }

  // "Sele&ct MFP ...": another device, the page built again from its scan box.
  void SelectDevice() {
    // If the device question is abandoned, the page stays as it is.
    if (!kSourceKind.askDeviceSettings || !kSourceKind.askDeviceSettings(this)) return;
    // Cached files are named by file id and page alone, so pages kept from the previous device
    // would be shown for equal ids on the new one.
    DeleteTemporaryFolder();
    // Each step runs only if the one before succeeded, and the comma expression takes its result
    // from Start. Any failure asks for the source to be closed.
    const bool restarted = CreateTemporaryFolder() && (BuildColumns(), LoadSettings(LoadBoxBrowserSettings()), Start());
    if (!restarted) NotifyCloseDSReq();
  }

  // The pointers lead into the browser's entries and hold only until those are listed again.
  std::vector<const ScanBoxDocumentEntry*> SelectedDocuments() const {
    std::vector<const ScanBoxDocumentEntry*> items;
    for (int entry : SelectedEntries()) items.push_back(&browser_.Entries()[entry]);
    return items;
  }

  void Delete() {
    const auto items = SelectedDocuments();
    if (!CanDeleteAll(items)) return;
    const std::string question = items.size() == 1 ? FillIn(ModuleText(kAskDeleteOne), {items.front()->fileName})
                                                   : FillIn(ModuleText(kAskDeleteMany), {std::to_string(items.size())});
    if (ShowBox(State().dialog, question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The selection is read again because the question box served events while it was open. The
    // first failed deletion ends the loop, and Refresh then lists what remains.
    for (int entry : SelectedEntries()) {
      if (!browser_.DeleteDocument(Transport(), entry)) break;
      if (entry == browser_.CurrentDocument()) ResetPageDisplay();
    }
    Refresh();
  }

  // The box password for a rename of a protected entry, asked every time; nothing: abandoned.
  std::optional<std::string> RenamePassword(DWORD attribute) {
    // An empty string means that no password is needed, whereas an empty optional means that the
    // user gave up; callers must keep the two apart.
    if (!(attribute & kEntryProtected)) return std::string();
    return AskBoxPassword(this);
  }

  bool RenameFolderNode(QTreeWidgetItem* node, const QString& name) {
    // A missing node is treated like the root, folder 0, and the next line refuses both.
    const std::size_t folder = node ? node->data(0, kEntryRole).toULongLong() : 0;
    if (folder == 0 || folder >= browser_.Folders().size()) return false;
    const ScanBoxFolderEntry& entry = browser_.Folders()[folder];
    const auto password = RenamePassword(entry.attribute);
    return password && RenameBoxEntry(Transport(), entry.folderId, name.toLocal8Bit().constData(), false,
                                      entry.attribute, password->c_str());
  }

  bool RenameListItem(QTreeWidgetItem* item, const QString& name) {
    const int index = EntryOf(item);
    if (index < 0 || static_cast<std::size_t>(index) >= browser_.Entries().size()) return false;
    // A copy, because it is used after the password question and the device call, by which time
    // the entries may have been replaced.
    const ScanBoxDocumentEntry entry = browser_.Entries()[index];
    const bool document = entry.fileId != 0;
    const auto password = RenamePassword(entry.attribute);
    if (!password || !RenameBoxEntry(Transport(), document ? entry.fileId : entry.folderId,
                                     name.toLocal8Bit().constData(), document, entry.attribute, password->c_str()))
      return false;
    // The folder's tree node is renamed here because Refresh fills the list again but leaves
    // existing nodes alone.
    if (!document)
      if (QTreeWidgetItem* node = FolderNode(browser_.AddSubFolder(entry))) node->setText(0, name);
    // The folder listed again once the edit has closed, so the list holds the device's names.
    QMetaObject::invokeMethod(
        this, [this] { Refresh(); }, Qt::QueuedConnection);
    return true;
  }

  // Adds the command of string `textId` unless the text is missing.
  static QAction* AddCommand(QMenu& menu, UINT textId, const char* command) {
    const std::string text = ModuleText(textId);
    // Callers test for null and then connect nothing, and a menu left empty is not opened.
    if (text.empty()) return nullptr;
    QAction* action = menu.addAction(Local(text));
    action->setObjectName(command);
    return action;
  }

  void TreeMenu(const QPoint& at) {
    QTreeWidgetItem* node = tree_->itemAt(at);
    // The root and folders that cannot be renamed get no menu, as Rename is its only command.
    if (!node || node == tree_->topLevelItem(0) || !(node->flags() & Qt::ItemIsEditable)) return;
    QMenu menu(this);
    if (QAction* rename = AddCommand(menu, kTextRename, "40001"))
      connect(rename, &QAction::triggered, this, [=, this] { tree_->editItem(node); });
    // exec returns only when the menu has closed, so the menu can live on the stack.
    if (!menu.isEmpty()) menu.exec(tree_->viewport()->mapToGlobal(at));
  }

  void ListMenu(const QPoint& at) {
    QTreeWidgetItem* item = list_->itemAt(at);
    if (!item) return;
    QMenu menu(this);
    if (item->flags() & Qt::ItemIsEditable)
      if (QAction* rename = AddCommand(menu, kTextRename, "40003"))
        connect(rename, &QAction::triggered, this, [=, this] { list_->editItem(list_->currentItem()); });
    // Judged by the whole selection, not by the item under the pointer, since Delete acts on the
    // selection too.
    if (CanDeleteAll(SelectedDocuments())) {
      if (!menu.isEmpty()) menu.addSeparator();
      if (QAction* remove = AddCommand(menu, kTextDelete, "40004"))
        connect(remove, &QAction::triggered, this, [this] { Delete(); });
    }
    if (!menu.isEmpty()) menu.exec(list_->viewport()->mapToGlobal(at));
  }

  BoxBrowser& browser_;
  bool color_ = true;
  int sortColumn_ = 1;
  bool ascending_ = false;
  bool selectionMoved_ = false;
  BoxView* tree_ = nullptr;
  BoxView* list_ = nullptr;
  QCheckBox* previewBox_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QLineEdit* pageField_ = nullptr;
  QLabel* pageCount_ = nullptr;
  QLabel* imageInfo_ = nullptr;
  QLabel* preview_ = nullptr;
  QImage previewImage_;
  BoxChoices* choices_ = nullptr;
  QPushButton* download_ = nullptr;
  QPushButton* selectDevice_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace

// Builds the controls and loads the stored settings only; nothing is asked of the device yet. The
// parent, if given, owns the page.
QWidget* CreateScanBoxPage(QWidget* parent) { return new ScanBoxPage(parent); }

bool StartScanBoxPage(QWidget* page) {
  // The cast gives null for a null pointer or another kind of widget, and the answer is then
  // false.
  auto* scanBox = dynamic_cast<ScanBoxPage*>(page);
  return scanBox && scanBox->Start();
}

bool ScanBoxPageEditing(QWidget* page) {
  auto* scanBox = dynamic_cast<ScanBoxPage*>(page);
  return scanBox && scanBox->Editing();
}

}  // namespace tavds
