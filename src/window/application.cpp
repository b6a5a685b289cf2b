// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "colors.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tavrino {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

std::vector<HeldMessage> held;
bool holding = false;
QtMessageHandler passOn = nullptr;

QString displayProblem()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return QStringLiteral("the window system \"%1\" could not be started").arg(platform);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("DISPLAY is not set");
    return QStringLiteral("the display \"%1\" could not be reached").arg(qEnvironmentVariable("DISPLAY"));
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        const QString line =
            QStringLiteral("tavrino: 无法打开窗口，找不到可用的图形显示 / cannot open the window: %1\n")
                .arg(displayProblem());
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    held.push_back({type, context.file, context.function, context.category, context.line, text});
}

// Fusion, with the outline of every check box, button, list and text box and the focus mark on it standing
// out from the window: Fusion draws them a shade darker than the window, which on a dark or high-contrast
// desktop, and even on its own light one, is too faint to see. A disabled control keeps its outline too and
// shows that it is disabled by its greyed text, as on Windows.
class TrainerStyle : public QProxyStyle {
public:
    explicit TrainerStyle(QObject* parent) : QProxyStyle(QStringLiteral("Fusion")) { setParent(parent); }

    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        // A message box's one button stands under its centred text.
        if (hint == SH_MessageBox_CenterButtons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        const bool focused = option->state.testFlag(State_HasFocus);
        const bool keyboard = option->state.testFlag(State_KeyboardFocusChange);
        qreal radius = 2;
        bool marked = false;
        switch (element) {
        case PE_IndicatorCheckBox:
            radius = 0;
            marked = focused && keyboard;
            break;
        case PE_PanelButtonCommand: {
            const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            if (button && button->features.testFlag(QStyleOptionButton::Flat))
                return;
            marked = (focused && keyboard) || (button && button->features.testFlag(QStyleOptionButton::DefaultButton));
            break;
        }
        case PE_FrameLineEdit:
            marked = focused;
            break;
        default:
            return;
        }
        const QColor window = option->palette.color(QPalette::Window);
        const QColor line = marked ? visibleOn(option->palette.color(QPalette::Highlight).darker(125), window)
                                   : visibleOn(window.darker(140), window);
        // Over the line Fusion has drawn, on the same pixels.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(line, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter->restore();
    }
};

} // namespace

void holdStartupMessages()
{
    holding = true;
    passOn = qInstallMessageHandler(holdMessage);
}

void setUpApplication(QApplication& app)
{
    if (std::exchange(holding, false)) {
        qInstallMessageHandler(passOn);
        for (const HeldMessage& m : std::exchange(held, {})) {
            const QMessageLogContext context(
                m.file.constData(), m.line, m.function.constData(), m.category.constData());
            qt_message_output(m.type, context, m.text);
        }
    }
    QApplication::setApplicationName(QStringLiteral(TAVRINO_NAME));
    QApplication::setApplicationVersion(QStringLiteral(TAVRINO_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("tavrino.org"));
    QApplication::setDesktopFileName(QStringLiteral("org.tavrino.Tavrino"));
    // Windows keeps its own look; elsewhere one style, so colours and sizes are the same on every desktop.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        QApplication::setStyle(new TrainerStyle(&app));
    // Qt's own texts (the edit menu of a text box, the message box's button) in Chinese like the rest, from the
    // copy built into the program: every system has it, whatever its locale.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral(":/translations/qtbase_zh_CN.qm")))
        QApplication::installTranslator(translator);
    QFont font = app.font();
    font.setFamilies(installedFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("Noto Sans CJK SC"), font.family()}));
    font.setPointSizeF(9.0);
    app.setFont(font);
}

QIcon trainerIcon()
{
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/org.tavrino.Tavrino.png").arg(side), QSize(side, side));
    return icon;
}

QStringList installedFamilies(const QStringList& families)
{
    // A look-up in the list, which Qt reads once: hasFamily() would run fontconfig's substitution per name.
    const QStringList known = QFontDatabase::families();
    QStringList installed;
    for (const QString& family : families)
        if (known.contains(family, Qt::CaseInsensitive))
            installed << family;
    return installed;
}

QPixmap cornerPicture(qreal devicePixelRatio)
{
    if (devicePixelRatio <= 1)
        return QPixmap(QStringLiteral(":/pictures/corner.png"));
    // Above scale 1 from the drawing at twice the size, which stays sharp where the small one would blur.
    QPixmap picture(QStringLiteral(":/pictures/corner@2x.png"));
    const QSize pixels = (QSizeF(108, 81) * devicePixelRatio).toSize();
    if (picture.size() != pixels)
        picture = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

} // namespace tavrino
