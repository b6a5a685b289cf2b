// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tavrino {

// The modal message box: one OK button, no icon, the application's title as caption.
class MessageBox {
public:
    using Answerer = std::function<void(const QString& text)>;

    // Returns when the user has dismissed the box.
    static void show(QWidget* parent, const QString& text);
    // Replaces the dialog (tests answer it); an empty answerer brings the dialog back.
    static void setAnswerer(Answerer answerer);
    // The dialog that show() runs, not yet shown.
    static std::unique_ptr<QMessageBox> build(QWidget* parent, const QString& text);
};

} // namespace tavrino
