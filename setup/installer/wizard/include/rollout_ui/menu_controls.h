#pragma once

// The top menu's own controls: menu buttons that explain themselves in a description area of
// their page while hovered, and the opening animation that tells its page when it has ended.
#include <QLabel>

#include "rollout_ui/animation_static.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/layout_string.h"
#include "rollout_ui/resource_chain.h"

namespace rollout {

template <class Page>
class CInstallerMenuButton : public CInstallerBaseButton {
 public:
  using Callback = void (Page::*)();

  CInstallerMenuButton(UINT normal = 30001, UINT selected = 30046, UINT focus = 30002)
      : CInstallerBaseButton(normal, selected, focus) {}

  // White caption, as the blue buttons.
  bool Attach(int id, QWidget* page) override {
    if (!CInstallerBaseButton::Attach(id, page)) return false;
    SetCaptionColor(0x00FFFFFF);
    return true;
  }
  // The description is string `stringId` of the current resource module; none when missing.
  void SetDescriptionId(int targetId, UINT stringId) {
    const auto text = targetId != 0 ? LoadLayoutString(CurrentLanguageModule(), stringId) : std::nullopt;
    if (text) {
      SetDescription(targetId, QString::fromStdU16String(*text));
    } else {
      SetDescription(0, QString());
    }
  }
  void SetDescription(int targetId, const QString& text) {
    target_ = targetId;
    description_ = text;
  }

  Page* owner = nullptr;
  Callback enter = nullptr;
  Callback leave = nullptr;

 protected:
  void OnMouseEnter() override {
    if (owner != nullptr && enter != nullptr) (owner->*enter)();
    if (QLabel* area = Target()) {
      if (!description_.isEmpty()) area->setText(description_);
    }
  }
  void OnMouseLeave() override {
    if (owner != nullptr && leave != nullptr) (owner->*leave)();
    if (QLabel* area = Target()) area->clear();
  }

 private:
  QLabel* Target() const {
    return target_ != 0 && parentWidget() ? parentWidget()->template findChild<QLabel*>(QString::number(target_))
                                          : nullptr;
  }

  int target_ = 0;
  QString description_;
};

template <class Page>
class CAnimationStaticEx : public CAnimationStatic {
 public:
  using Callback = void (Page::*)();
  using CAnimationStatic::CAnimationStatic;

  void NextFrame() override {
    if (currentFrame + 1 < static_cast<int>(Frames().size())) {
      ++currentFrame;
    } else if (loop) {
      currentFrame = 0;
    } else {
      Stop();
    }
  }
  void PreviousFrame() override {
    if (currentFrame - 1 >= 0) {
      --currentFrame;
    } else if (loop) {
      currentFrame = static_cast<int>(Frames().size()) - 1;
    } else {
      Stop();
    }
  }

  Page* owner = nullptr;
  Callback ended = nullptr;

 private:
  void Stop() {
    StopAnimation();
    if (owner != nullptr && ended != nullptr) (owner->*ended)();
  }
};

}  // namespace rollout
