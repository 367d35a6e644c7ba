/*
 * Installs Qt's qtbase_zh_CN translation on the application while the object lives and removes it
 * on destruction; a failed load or install leaves translator_ empty.
 */
#include "desktop/platform/window/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quorvel::window {

QtChineseTranslation::QtChineseTranslation() {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return;
    }
    // Kept only once installed, so the destructor removes only what was added.
    if (QCoreApplication::installTranslator(translator.get())) translator_ = std::move(translator);
}

QtChineseTranslation::~QtChineseTranslation() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

}  // namespace quorvel::window
