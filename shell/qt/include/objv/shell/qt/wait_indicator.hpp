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
    // Shows the kind and paints now; a wait shown while another is up replaces it (one wait
    // indicator at a time, as the host's animation).
    void begin(int kind);
    void end();
    QString text() const;
    bool waiting() const { return waiting_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
    bool waiting_ = false;
    int phase_ = 0;
};

} // namespace objv::shell::qt
