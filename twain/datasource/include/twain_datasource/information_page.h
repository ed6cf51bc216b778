#pragma once

// The source dialog's information page (10008): the product name, the version, the language
// file's version text ("-" without one) and the notices.
class QWidget;

namespace tavds {

QWidget* CreateInformationPage(QWidget* parent);

}  // namespace tavds
