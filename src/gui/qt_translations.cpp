/*
 * Installs Qt's own translator for a fixed Simplified Chinese locale, whatever the system's locale
 * is.
 */
#include "gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tarvolin::gui {

QTranslator* InstallQtTranslations(QObject& owner) {
  auto* translator = new QTranslator(&owner);
  const QLocale interface_language(QLocale::Chinese, QLocale::SimplifiedChineseScript,
                                   QLocale::China);
  // Looks for a qtbase file named for that locale in Qt's translations folder. On failure the
  // translator is deleted so that owner keeps no empty child.
  if (!translator->load(interface_language, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return nullptr;
  }
  QCoreApplication::installTranslator(translator);
  return translator;
}

}  // namespace tarvolin::gui
