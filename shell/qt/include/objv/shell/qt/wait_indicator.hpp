// The wait indicator shown while a server call runs: a text for each kind of wait, painted at
// once and kept painted while the call blocks the event loop.
#pragma once

#include <QFrame>

class QLabel;

namespace objv::shell::qt {

class WaitIndicator : public QFrame {
public:
    // Over `window` when given (centred on it), else as a window of its own.
    explicit WaitIndicator(QWidget* window = nullptr);

    // The text of a kind: 0 connecting, 1 saving, 6 loading; other kinds a plain wait.
    static QString text_for(int kind);
    // Shows the kind (or, nested, the newest kind) and paints now.
    void begin(int kind);
    // Hides it when the last wait has ended.
    void end();
    QString text() const;
    int depth() const { return depth_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
    int depth_ = 0;
    int phase_ = 0;
};

} // namespace objv::shell::qt
