// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up benchmark's same-work window copies the trainer window's layout by hand: this holds the two
// together, so that a change to the layout cannot leave the reference doing other work without a word.
#include "form_fixture.h"
#include "same_work_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTest>

using namespace tavrino;
using namespace tavrino::test;

namespace {

// Every control of the window by its kind and name, with its rectangle in the window's own coordinates.
QMap<QString, QRect> layoutOf(QWidget& window)
{
    QMap<QString, QRect> layout;
    layout.insert(QStringLiteral("window"), QRect(QPoint(), window.size()));
    for (QWidget* w : window.findChildren<QWidget*>()) {
        QString kind;
        if (qobject_cast<QGroupBox*>(w))
            kind = QStringLiteral("frame");
        else if (qobject_cast<QComboBox*>(w))
            kind = QStringLiteral("list");
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            kind = QStringLiteral("button ") + button->text();
        else if (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()))
            kind = QStringLiteral("box");
        else if (qobject_cast<QLabel*>(w) && !w->accessibleName().isEmpty())
            kind = QStringLiteral("picture");
        if (!kind.isEmpty())
            layout.insert(kind + QLatin1Char(' ') + w->accessibleName(), QRect(w->mapTo(&window, QPoint()), w->size()));
    }
    return layout;
}

} // namespace

class SameWorkLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void sameControlsAtTheSamePlaces();
};

void SameWorkLayoutTest::sameControlsAtTheSamePlaces()
{
    FormFixture fixture;
    QWidget same(nullptr, bench::SameWorkFlags);
    bench::buildSameWork(same);
    const QMap<QString, QRect> trainer = layoutOf(*fixture.form);
    const QMap<QString, QRect> reference = layoutOf(same);

    QCOMPARE(reference.keys(), trainer.keys());
    for (auto it = trainer.cbegin(); it != trainer.cend(); ++it)
        QVERIFY2(reference.value(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(same.windowFlags(), fixture.form->windowFlags());
    QCOMPARE(same.windowTitle(), fixture.form->windowTitle());
}

QTEST_MAIN(SameWorkLayoutTest)
#include "same_work_layout_test.moc"
