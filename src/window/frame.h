#pragma once

#include <QWidget>

namespace tavrino {

// A container with an etched border and a caption in the active title bar's colour; it takes no focus.
class Frame : public QWidget {
    Q_OBJECT

public:
    explicit Frame(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

} // namespace tavrino
