// An event filter that runs a function: the views watch plain Qt widgets through it, so that a
// widget never points back at a model object that may be gone.
#pragma once

#include <QObject>

#include <functional>

class QEvent;

namespace objv::shell::qt {

class EventHook : public QObject {
public:
    // `fn` returns true to eat the event.
    explicit EventHook(std::function<bool(QObject*, QEvent*)> fn) : fn_(std::move(fn)) {}
    // Watches one more object; the hook stops watching everything when destroyed.
    void watch(QObject* target) { target->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return fn_ ? fn_(watched, event) : false;
    }

private:
    std::function<bool(QObject*, QEvent*)> fn_;
};

} // namespace objv::shell::qt
