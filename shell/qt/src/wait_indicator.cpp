/*
 * Shows a small box with a text and a ring of dots while a blocking call runs. begin() sets the
 * text, places the box and forces it onto the screen before returning, as the event loop may not
 * run again until end() hides it. The ring does not animate by itself: phase_ moves one step per
 * begin() and paintEvent turns it into shades.
 */
#include "objv/shell/qt/wait_indicator.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace objv::shell::qt {

// With a window the box is a child drawn inside it; without one it is a frameless tool window that
// stays on top.
WaitIndicator::WaitIndicator(QWidget* window)
    : QFrame(window, window ? Qt::WindowFlags()
                            : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("wait");
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    setPalette(pal);
    auto* row = new QHBoxLayout(this);
    // The left margin of 44 leaves room for the ring, which is centred at x = 22 and reaches from
    // about 11 to 33.
    row->setContentsMargins(44, 14, 20, 14);
    label_ = new QLabel(this);
    QFont f = label_->font();
    f.setBold(true);
    label_->setFont(f);
    row->addWidget(label_);
    hide();
}

QString WaitIndicator::text_for(int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("Conectando…");
    case 1:
        return QStringLiteral("Gravando…");
    case 6:
        return QStringLiteral("Carregando…");
    default:
        return QStringLiteral("Aguarde…");
    }
}

QString WaitIndicator::text() const {
    return label_->text();
}

void WaitIndicator::begin(int kind) {
    waiting_ = true;
    ++phase_;
    label_->setText(text_for(kind));
    // The size has to follow the new text before the position is computed from it.
    adjustSize();
    if (QWidget* host = parentWidget()) {
        move((host->width() - width()) / 2, (host->height() - height()) / 3);
    } else if (QWidget* active = QApplication::activeWindow()) {
        const QRect r = active->frameGeometry();
        move(r.center() - rect().center());
    }
    show();
    raise();
    // The call that follows blocks the event loop: paint now, and let the window system show it
    // without taking any of the person's input.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Calls to begin() are not counted: one end() hides the box.
void WaitIndicator::end() {
    waiting_ = false;
    hide();
}

void WaitIndicator::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // An hourglass-like spinner at the left: eight dots, one darker per wait begun.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(22, height() / 2.0);
    for (int i = 0; i < 8; ++i) {
        const double angle = i * 3.14159265358979 / 4;
        const QPointF at = centre + QPointF(std::cos(angle) * 9, std::sin(angle) * 9);
        // With phase_ at 1, dot 7 gets shade 0 and brightness 80, the darkest, while dot 6 gets
        // shade 7 and brightness 220.
        const int shade = (i + phase_) % 8;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv(210, 200, 80 + shade * 20));
        p.drawEllipse(at, 2.2, 2.2);
    }
}

} // namespace objv::shell::qt
