#include "application.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QStyleFactory>

namespace tavrino {

void setUpApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral(TAVRINO_NAME));
    QApplication::setApplicationVersion(QStringLiteral(TAVRINO_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("tavrino.org"));
    QApplication::setDesktopFileName(QStringLiteral("org.tavrino.Tavrino"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tavrino.png")));
    // One style everywhere, so colours and sizes look the same on every desktop.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // Qt's own texts (the edit menu of a text box, the message box's button) in Chinese like the rest.
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    QFont font = app.font();
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("Noto Sans CJK SC"), font.family()});
    font.setPointSizeF(9.0);
    app.setFont(font);
}

} // namespace tavrino
