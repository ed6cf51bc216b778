#pragma once

// The one guard of every user-interface handler: no exception leaves a Qt slot. A failure the
// user was already told about (UserException) ends the handler quietly; any other shows "An
// unsupported operation was attempted." and the program goes on.
#include <QWidget>
#include <exception>
#include <utility>

#include "UI/Message.h"

namespace Watchpost::UI {

class UserException : public std::exception {
 public:
  const char* what() const noexcept override { return "reported to the user"; }
};

template <class Body>
void GuardHandler(QWidget* owner, Body&& body) noexcept {
  try {
    try {
      std::forward<Body>(body)();
    } catch (const UserException&) {
    } catch (...) {
      Message::UnsupportedOperation(owner);
    }
  } catch (...) {
    // The box itself failed; nothing more can be shown.
  }
}

}  // namespace Watchpost::UI
