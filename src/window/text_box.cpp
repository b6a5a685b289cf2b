#include "text_box.h"
#include "key_codes.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMenu>
#include <QMimeData>

#include <limits>

namespace tavrino {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent)
{
    // A text box has no length limit of its own.
    setMaxLength(std::numeric_limits<int>::max());
    setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(this, &QLineEdit::textChanged, this, &TextBox::change);
}

void TextBox::setBackColor(ColorValue color)
{
    backColor_ = color;
    defaultBack_ = false;
    applyColors();
}

void TextBox::setForeColor(ColorValue color)
{
    foreColor_ = color;
    defaultFore_ = false;
    applyColors();
}

void TextBox::applyColors()
{
    const QPalette system = QApplication::palette(this);
    QPalette p = palette();
    const QColor back = defaultBack_ ? system.color(QPalette::Base) : resolveColor(backColor_, system);
    const QColor fore = defaultFore_ ? system.color(QPalette::Text) : resolveColor(foreColor_, system);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, back);
        p.setColor(group, QPalette::Text, fore);
    }
    setPalette(p);
}

void TextBox::changeEvent(QEvent* event)
{
    // System colours follow the style when it changes.
    if (event->type() == QEvent::StyleChange && !(defaultBack_ && defaultFore_))
        applyColors();
    QLineEdit::changeEvent(event);
}

void TextBox::setFontSize(float points)
{
    QFont f = font();
    f.setPointSizeF(double(points));
    setFont(f);
}

void TextBox::setSelStart(int position)
{
    setCursorPosition(position);
    deselect();
}

void TextBox::setSelLength(int length)
{
    setSelection(cursorPosition(), length);
}

void TextBox::SetFocus()
{
    setFocus(Qt::OtherFocusReason);
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    emit keyDown(virtualKeyCode(*event), event->modifiers());
    if (pasteLimit_ > 0 && event->matches(QKeySequence::Paste)) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QString TextBox::limited(const QString& text) const
{
    if (pasteLimit_ <= 0 || text.size() <= pasteLimit_)
        return text;
    const qsizetype keep = text.at(pasteLimit_ - 1).isHighSurrogate() ? pasteLimit_ + 1 : pasteLimit_;
    return text.left(keep);
}

void TextBox::pasteFrom(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    insert(limited(QGuiApplication::clipboard()->text(mode)));
}

void TextBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // The standard menu names its paste entry only by the shortcut it shows.
    const QString pasteKey = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (pasteLimit_ > 0 && action->text().endsWith(pasteKey)) {
            action->setObjectName(QStringLiteral("edit-paste"));
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (pasteLimit_ > 0 && event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly() && rect().contains(event->position().toPoint())) {
            deselect();
            pasteFrom(QClipboard::Selection);
        }
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TextBox::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (pasteLimit_ > 0 && !isReadOnly() && data && data->hasText() && data->text().size() > pasteLimit_) {
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        insert(limited(data->text()));
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dropEvent(event);
}

} // namespace tavrino
