// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QClipboard>
#include <QLineEdit>

namespace tavrino {

// A single-line edit as every text input of the window has it.
// - changed() and edited() follow textChanged() and textEdited(), except that an edit made by an input
//   method is reported only once the input method's event has returned to the event loop: an input method
//   may send its commit again when the focus moves or a dialog opens while that commit is being delivered.
// - A paste, a drop or a middle-click brings at most pasteLimit() characters, so that a pasted megabyte
//   is never laid out only to be cut; a surrogate pair at the limit comes whole.
class LineEdit : public QLineEdit {
    Q_OBJECT

public:
    // What the user can bring into a box by default: the Windows edit control's own limit.
    static constexpr int DefaultPasteLimit = 32767;

    explicit LineEdit(QWidget* parent = nullptr);

    void setPasteLimit(int characters) { pasteLimit_ = characters; }
    int pasteLimit() const { return pasteLimit_; }
    // Reports at once what an input method's edit left to report.
    void reportPending();

signals:
    void changed();
    void edited();

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum Pending : unsigned { None = 0, Changed = 1, Edited = 2 };

    void report(Pending signal);
    // An arrow key that reaches the box after the focus has left it: acted on as Qt would, without its
    // lookup of every key binding. False when the key is not such a one.
    bool arrowOnLeftBox(QKeyEvent* event);
    void pasteFrom(QClipboard::Mode mode);
    QString limited(const QString& text) const;

    int pasteLimit_ = DefaultPasteLimit;
    bool inInputMethod_ = false;
    unsigned pending_ = None;
};

} // namespace tavrino
