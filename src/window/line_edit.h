// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QClipboard>
#include <QLineEdit>

namespace tavrino {

// A single-line edit as every text input of the window has it.
// - It holds at most MaxLength characters in all, however the text came: typed, pasted, dropped,
//   middle-clicked or committed by an input method. A surrogate pair that does not fit whole stays out.
// - changed() and edited() follow textChanged() and textEdited(), except that an edit made by an input
//   method is reported only once the input method's event has returned to the event loop: an input method
//   may send its commit again when the focus moves or a dialog opens while that commit is being delivered.
// - Without its input method (setInputMethodEnabled(false)) it takes every key straight from the keyboard.
// - An assistive tool edits it through LineEditAccessible: a locked (read-only) or disabled box refuses,
//   an open one takes the edit as it takes a paste.
// - Its undo history stays within a few of its longest texts however often the text is replaced: Qt's
//   keeps every unit that was ever removed, so once it holds too many it is started afresh with the last
//   step alone, which Ctrl+Z still undoes.
class LineEdit : public QLineEdit {
    Q_OBJECT

public:
    // The most a box holds: the Windows edit control's default limit.
    static constexpr int MaxLength = 32767;

    explicit LineEdit(QWidget* parent = nullptr);

    // An input method answers keys only after they were sent to it, so a click queued behind them would act
    // first; a box that only makes sense with digits does without one, locked or not.
    void setInputMethodEnabled(bool enabled);
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Reports at once what an input method's edit left to report.
    void reportPending();

    // Whether the user's edits reach the text: neither locked nor disabled.
    bool takesEdits() const { return !isReadOnly() && isEnabled(); }
    // Replaces the units from start to end by text, as a paste at that place does, unless the box is locked.
    void editFromAssistant(int start, int end, const QString& text);
    // Where the character at offset is drawn, in the box's coordinates.
    QRect characterRect(int offset) const;

signals:
    void changed();
    void edited();

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum Pending : unsigned { None = 0, Changed = 1, Edited = 2 };

    // Units Qt's undo history may hold removed or inserted: two replacements of a full box.
    static constexpr qsizetype HistoryBound = 2 * qsizetype(MaxLength);

    void report(Pending signal);
    void noteEdit();
    void noteChange();
    void trimHistory();
    // How many characters an insertion can bring in place of the selection.
    int room() const;
    void pasteFrom(QClipboard::Mode mode);

    bool inInputMethod_ = false;
    bool inputMethodEnabled_ = true;
    unsigned pending_ = None;
    // The text as last seen, and the text before the user's last edit.
    QString lastText_;
    QString stepBefore_;
    // The selection as last seen: an edit replaces it.
    qsizetype lastSelection_ = 0;
    // Units removed and inserted since Qt's undo history last started afresh.
    qsizetype historyUnits_ = 0;
    bool trimQueued_ = false;
    bool preediting_ = false;
};

} // namespace tavrino
