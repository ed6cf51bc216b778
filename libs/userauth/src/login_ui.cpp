#include "login_ui.h"

#include <QMessageBox>

#include "login_dialogs.h"
#include "platform/gui_thread.h"
#include "platform/module.h"
#include "platform/text.h"
#include "ugate_strings.h"

using namespace ugate::resources;

namespace ugate {
namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

std::u16string AppName() { return platform::Utf8ToWide(platform::CurrentModulePath().stem().string()); }

void CLoginUi::Warn(const std::u16string& text, bool owned) {
  platform::gui::RunOnGuiThread([&] {
    QMessageBox box(QMessageBox::Warning, Q(AppName()), Q(text), QMessageBox::Ok, owned ? m_pOwner : nullptr);
    box.exec();
  });
}

bool CLoginUi::AskReconnect() {
  const std::optional<bool> yes = platform::gui::CallOnGuiThread([&] {
    QMessageBox box(QMessageBox::Question, Q(AppName()), Q(Text(IDS_ASK_RECONNECT)), QMessageBox::Yes | QMessageBox::No,
                    m_pOwner);
    return box.exec() == QMessageBox::Yes;
  });
  return yes.value_or(false);
}

std::optional<Connection> CLoginUi::CommSettings(const Connection& current) {
  if (!m_bCommShown) {
    m_bSecure = current.ssl == 1;
    m_nHttpPort = m_bSecure ? kDefaultHttpPort : current.port;
    m_nHttpsPort = m_bSecure ? current.port : kDefaultHttpsPort;
    m_bCommShown = true;
  }
  const std::optional<bool> accepted = platform::gui::CallOnGuiThread([&] {
    CUserAuthenCommDlg dialog(m_pOwner, m_pPrinterEx);
    dialog.m_bSecure = m_bSecure;
    dialog.m_nHttpPort = m_nHttpPort;
    dialog.m_nHttpsPort = m_nHttpsPort;
    if (dialog.exec() != QDialog::Accepted) return false;
    m_bSecure = dialog.m_bSecure;
    m_nHttpPort = dialog.m_nHttpPort;
    m_nHttpsPort = dialog.m_nHttpsPort;
    return true;
  });
  if (!accepted.value_or(false)) return std::nullopt;
  return Connection{static_cast<WORD>(m_bSecure ? m_nHttpsPort : m_nHttpPort), m_bSecure ? 1 : 0};
}

bool CLoginUi::EditMode(std::u16string& userId, std::u16string& password) {
  const std::optional<bool> accepted = platform::gui::CallOnGuiThread([&] {
    CUserAuthenEditModeDlg dialog(m_pOwner);
    if (dialog.exec() != QDialog::Accepted) return false;
    userId = dialog.m_strUserId.toStdU16String();
    password = dialog.m_strPassword.toStdU16String();
    return true;
  });
  return accepted.value_or(false);
}

bool CLoginUi::UserMode(const AuthenticationUserInfoW* list, int count, int& selected, std::u16string& password) {
  const std::optional<bool> accepted = platform::gui::CallOnGuiThread([&] {
    CUserAuthenUserModeDlg dialog(m_pOwner, list, count);
    if (dialog.exec() != QDialog::Accepted) return false;
    selected = dialog.m_nSelected;
    password = dialog.m_strPassword.toStdU16String();
    return true;
  });
  return accepted.value_or(false) && selected >= 0 && selected < count;
}

}  // namespace ugate
