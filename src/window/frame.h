// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

namespace tavrino {

// A container with an etched border and a caption in the active title bar's colour; it takes no focus.
// A group box underneath, so screen readers take its caption as the label of what it holds.
class Frame : public QGroupBox {
    Q_OBJECT

public:
    explicit Frame(const QString& caption, QWidget* parent = nullptr);

    // The active title bar's colour, made readable on the window's background where the desktop's pair is not.
    QColor captionColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavrino
