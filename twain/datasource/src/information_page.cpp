/*
 * Builds the settings page that shows the driver's name, version, language file version and
 * notices as a column of labels. The labels are filled once in the constructor, except the
 * language version, which is read again at each show.
 */
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "lrc_plain/language_resources.h"
#include "twain_datasource/information_page.h"
#include "twain_datasource/module_settings.h"

namespace tavds {
namespace {

QLabel* AddLabel(QWidget* page, QBoxLayout* layout, const char* control, const QString& text) {
  auto* label = new QLabel(text, page);
  // An empty control name leaves the label without an object name; the captions use this.
  if (*control) label->setObjectName(control);
  layout->addWidget(label);
  return label;
}

// The language file's version, read afresh whenever the page is shown.
class InformationPage : public QWidget {
 public:
  explicit InformationPage(QWidget* parent) : QWidget(parent) {
    setObjectName("CInformationPage");
    auto* layout = new QVBoxLayout(this);
    AddLabel(this, layout, "1100", QString::fromLocal8Bit(DriverName().c_str()));
    AddLabel(this, layout, "", "Version");
    AddLabel(this, layout, "1102", "1.0.0.7");
    AddLabel(this, layout, "", "Language");
    // Has to be assigned before RefreshLanguage runs at the end of the constructor, since that
    // writes to this label.
    language_ = AddLabel(this, layout, "1104", "-");
    AddLabel(this, layout, "1105", "Copyright (C) Tervane Corporation.");
    AddLabel(this, layout, "1106", "All rights reserved.");
    AddLabel(this, layout, "1084", "This software is based in part on the work of the Independent JPEG Group.");
    layout->addStretch();
    RefreshLanguage();
  }

 protected:
  void showEvent(QShowEvent* event) override {
    RefreshLanguage();
    QWidget::showEvent(event);
  }

 private:
  void RefreshLanguage() {
    // "-" without a language file.
    char* version = lrc_plain::LrcGetVersionA(lrc_plain::LanguageFile());
    language_->setText(version ? QString::fromLocal8Bit(version) : QStringLiteral("-"));
    // The text is copied into a QString first, because the string must be handed back to the
    // library that supplied it.
    lrc_plain::LrcFreeString(lrc_plain::LanguageFile(), version);
  }

  QLabel* language_;
};

}  // namespace

// With a parent given, Qt deletes the page together with it.
QWidget* CreateInformationPage(QWidget* parent) { return new InformationPage(parent); }

}  // namespace tavds
