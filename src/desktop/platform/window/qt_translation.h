// Qt's own texts (standard buttons such as the message box's OK, the edit boxes' context
// menus, dialogs) in Simplified Chinese, whatever the locale: every other text of the window
// is Chinese. The translation is Qt's qtbase_zh_CN.qm from Qt's translations folder (Debian's
// qt6-translations-l10n); without it Qt's texts stay English, which is no error.
#pragma once

#include <memory>

class QTranslator;

namespace quorvel::window {

// Installed on the application from construction to destruction; needs the application
// object to exist for its whole life.
class QtChineseTranslation {
public:
    QtChineseTranslation();
    ~QtChineseTranslation();
    QtChineseTranslation(const QtChineseTranslation&) = delete;
    QtChineseTranslation& operator=(const QtChineseTranslation&) = delete;

    // False when the translation file is missing or unreadable.
    bool IsInstalled() const { return translator_ != nullptr; }

private:
    std::unique_ptr<QTranslator> translator_;
};

}  // namespace quorvel::window
