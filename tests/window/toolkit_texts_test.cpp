// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"

#include "application.h"
#include "combo_box.h"
#include "form1.h"
#include "message_box.h"
#include "text_box.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>

using namespace tavrino;
using namespace tavrino::test;

namespace {

enum class Box { Status, DisplayBox, AnswerBox, Interval };

// Whether a text the toolkit shows reads Chinese: its words are Han characters, with at most a mnemonic
// such as "(&U)" and, after a tab, the shortcut's key names.
bool readsChinese(const QString& text)
{
    static const QRegularExpression chinese(
        QStringLiteral("^[\\x{3400}-\\x{9FFF}\\x{FF08}\\x{FF09}]+(\\(&[A-Z]\\))?(\\t.*)?$"));
    return chinese.match(text).hasMatch();
}

QMenu* openMenu()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    return nullptr;
}

} // namespace

// Every text the toolkit itself shows in the trainer is Chinese, whatever the system's locale and
// whether or not the system has Qt's translations: the program carries its own.
class ToolkitTextsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpApplication(*qApp);
        qInfo("locale %s, Qt's translations looked for in %s", qPrintable(QLocale::system().name()),
            qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    }

    void editMenu_data()
    {
        QTest::addColumn<Box>("box");
        QTest::addColumn<bool>("locked");
        QTest::newRow("状态") << Box::Status << false;
        QTest::newRow("display box, locked") << Box::DisplayBox << true;
        QTest::newRow("answer box, open") << Box::AnswerBox << false;
        QTest::newRow("interval input") << Box::Interval << false;
    }
    void editMenu()
    {
        QFETCH(Box, box);
        QFETCH(bool, locked);
        FormFixture f;
        QLineEdit* edit = nullptr;
        switch (box) {
        case Box::Status:
            edit = f.form->Text3;
            break;
        case Box::DisplayBox:
            edit = f.form->Text1[0];
            break;
        case Box::AnswerBox:
            edit = f.form->Text2[0];
            edit->setReadOnly(false);
            break;
        case Box::Interval:
            edit = f.form->Combo2->lineEdit();
            break;
        }
        QCOMPARE(edit->isReadOnly(), locked);
        edit->setText(QStringLiteral("12"));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(edit, &event);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = openMenu()));
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        menu->close();
        // Undo, redo, cut, copy, paste, delete and select all; a locked box shows copy and select all.
        QCOMPARE(texts.size(), locked ? 2 : 7);
        for (const QString& text : texts)
            QVERIFY2(readsChinese(text), qPrintable(texts.join(QStringLiteral(" | "))));
    }

    void messageBoxButton()
    {
        FormFixture f;
        const auto box = MessageBox::build(f.form, QStringLiteral("请输入数字"));
        box->show();
        const QList<QAbstractButton*> buttons = box->buttons();
        QCOMPARE(buttons.size(), 1);
        QVERIFY2(readsChinese(buttons.first()->text()), qPrintable(buttons.first()->text()));
    }
};

QTEST_MAIN(ToolkitTextsTest)
#include "toolkit_texts_test.moc"
