#include "objv/shell/qt/main_window.hpp"

#include "objv/host/person.hpp"
#include "objv/shell/qt/destroy_watch.hpp"
#include "objv/shell/qt/form_view.hpp"
#include "objv/shell/qt/person_actions.hpp"
#include "objv/shell/qt/value_text.hpp"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace objv::shell::qt {

namespace {

// A form's child window: closing it is the person closing the form, which the form's own close
// handling decides; the window goes when the application releases the form.
class FormWindow : public QMdiSubWindow {
public:
    explicit FormWindow(tk::Form& form) : form_(&form) {}
    void released() { form_ = nullptr; }
    // The size of the window when it is neither maximised nor minimised.
    QSize normal_size() const { return normal_size_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QMdiSubWindow::resizeEvent(event);
        if (!isMaximized() && !isMinimized())
            normal_size_ = size();
    }
    void closeEvent(QCloseEvent* event) override {
        if (!form_) {
            QMdiSubWindow::closeEvent(event);
            return;
        }
        event->ignore();
        if (PersonActions::running())
            return;
        tk::Form* form = form_;
        PersonActions::run([form] { form->close(); });
    }

private:
    tk::Form* form_;
    QSize normal_size_;
};

} // namespace

// The order matters: the MDI area, the menus and the status label must exist before the observer
// is registered and the open forms are added, since add_form and merge_menus use mdi_ and
// window_menu_.
MainWindow::MainWindow() {
    setObjectName("main");
    setWindowTitle(QStringLiteral("objvenda"));
    mdi_ = new QMdiArea(this);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setBackground(QColor(0x80, 0x80, 0x80));
    setCentralWidget(mdi_);

    file_menu_ = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    enter_moves_ = file_menu_->addAction(QStringLiteral("&Enter passa ao próximo campo"));
    enter_moves_->setCheckable(true);
    enter_moves_->setChecked(enter_moves_focus_);
    // Connected after the initial setChecked, so setting the starting state does not call
    // set_enter_moves_focus.
    connect(enter_moves_, &QAction::toggled, this, [this](bool on) { set_enter_moves_focus(on); });
    file_menu_->addSeparator();
    QAction* quit = file_menu_->addAction(QStringLiteral("&Sair"));
    quit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    screens_menu_ = menuBar()->addMenu(QStringLiteral("&Telas"));
    fill_screens_menu();

    window_menu_ = menuBar()->addMenu(QStringLiteral("&Janela"));
    connect(window_menu_, &QMenu::aboutToShow, this, [this] { fill_window_menu(); });
    // Filled once now as well as on each opening, so that the Ctrl+F4 shortcut of the close entry
    // exists before the menu is first opened.
    fill_window_menu();

    help_menu_ = menuBar()->addMenu(QStringLiteral("Aj&uda"));
    QAction* help = help_menu_->addAction(QStringLiteral("Ajuda da &tela"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::ApplicationShortcut);
    connect(help, &QAction::triggered, this, [this] { show_help(); });
    QAction* about = help_menu_->addAction(QStringLiteral("&Sobre o objvenda…"));
    connect(about, &QAction::triggered, this, [this] { show_about(); });

    // A permanent part of the status bar: menu hints and dialogs never clear it.
    status_ = new QLabel(this);
    status_->setObjectName("status");
    statusBar()->addPermanentWidget(status_, 1);
    // Never larger than the screen's free area, whatever its scale factor.
    QSize size(1320, 720);
    // With a free area of 1280 by 680 the window becomes 1280 by 680; with 1920 by 1040 it stays
    // 1320 by 720.
    if (const QScreen* s = screen())
        size = size.boundedTo(s->availableGeometry().size());
    resize(size);

    // Tells the application about an activation made by the person. Activations caused by this
    // class run under MirrorGuard and stop here, and those that happen during an action are
    // settled afterwards by sync_active.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (!w || MirrorGuard::active() || PersonActions::running())
            return;
        const Child* c = child_of(w);
        if (!c || !c->form || tk::app().active_form() == c->form)
            return;
        tk::Form* form = c->form;
        PersonActions::run([form] { tk::app().activate(*form); });
    });

    subs_.push_back(tk::app().observe([this](tk::AppEvent e, tk::Form* f) {
        switch (e) {
        case tk::AppEvent::FormAdded:
            if (f)
                add_form(*f);
            break;
        case tk::AppEvent::FormActivated:
            if (f)
                form_activated(*f);
            break;
        case tk::AppEvent::FormReleased:
            if (f)
                form_released(f);
            break;
        case tk::AppEvent::CursorChanged: {
            // Qt stacks override cursors, so busy_cursor_ makes sure one is pushed on entering the
            // busy state and one popped on leaving it, even if the event repeats with the same
            // cursor.
            const bool busy = tk::app().cursor() == tk::Cursor::Busy;
            if (busy && !busy_cursor_)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else if (!busy && busy_cursor_)
                QApplication::restoreOverrideCursor();
            busy_cursor_ = busy;
            break;
        }
        }
    }));
    subs_.push_back(PersonActions::after_action([this] { sync_active(); }));

    // Picks up forms that were open before this window existed. The active one comes after,
    // because form_activated does nothing for a form without an entry in children_.
    for (tk::Form* f : tk::app().forms())
        add_form(*f);
    if (tk::Form* active = tk::app().active_form())
        form_activated(*active);
}

MainWindow::~MainWindow() {
    // Subscriptions go first, so no application event reaches a window that is being taken down.
    // The override cursor belongs to the whole application and would outlive this window if it
    // were not restored. Views are detached while their widgets still exist, before the QWidget
    // base destroys its children.
    subs_.clear();
    if (busy_cursor_)
        QApplication::restoreOverrideCursor();
    for (Child& c : children_)
        if (c.view)
            c.view->detach();
}

// The result points into children_, so do not keep it across a call that may add or release forms.
// A null form matches no entry, which lets callers pass active_form() unchecked.
const MainWindow::Child* MainWindow::child_of(const tk::Form* form) const {
    for (const Child& c : children_)
        if (c.form == form)
            return &c;
    return nullptr;
}

MainWindow::Child* MainWindow::child_of(const tk::Form* form) {
    for (Child& c : children_)
        if (c.form == form)
            return &c;
    return nullptr;
}

const MainWindow::Child* MainWindow::child_of(const QMdiSubWindow* window) const {
    for (const Child& c : children_)
        if (c.window == window)
            return &c;
    return nullptr;
}

FormView* MainWindow::view_of(const tk::Form* form) const {
    const Child* c = child_of(form);
    return c ? c->view.data() : nullptr;
}

QMdiSubWindow* MainWindow::window_of(const tk::Form* form) const {
    const Child* c = child_of(form);
    return c ? c->window.data() : nullptr;
}

void MainWindow::set_status_text(const QString& text) {
    status_->setText(text);
}

QString MainWindow::status_text() const {
    return status_->text();
}

void MainWindow::set_enter_moves_focus(bool on) {
    enter_moves_focus_ = on;
    // setChecked emits toggled, which calls this method again; that inner call finds the check
    // mark already right and goes no deeper.
    if (enter_moves_->isChecked() != on)
        enter_moves_->setChecked(on);
    for (Child& c : children_)
        if (c.view)
            c.view->set_enter_moves_focus(on);
}

void MainWindow::add_form(tk::Form& form) {
    if (child_of(&form))
        return;
    auto* window = new FormWindow(form);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Ctrl+F4 is "Janela → Fechar": the window's own menu keeps its items without the keys,
    // which would make every key it shares with the menu bar do nothing.
    if (QMenu* system = window->systemMenu())
        for (QAction* a : system->actions())
            a->setShortcut(QKeySequence());
    auto* view = new FormView(form);
    view->set_enter_moves_focus(enter_moves_focus_);
    window->setWidget(view);
    window->setWindowTitle(qstr(form.caption()));
    mdi_->addSubWindow(window);
    const auto& b = form.bounds();
    // The form's bounds are its window's, frame included; a size the person gave the screen's
    // window before takes their place.
    QRect at(b.left, b.top, b.width > 0 ? b.width : view->sizeHint().width() + 8,
             b.height > 0 ? b.height : view->sizeHint().height() + 30);
    const auto place = places_.find(form.class_name());
    if (place != places_.end() && place->second.size.isValid())
        at.setSize(place->second.size);
    place_inside(*window, at);
    const bool maximised = place != places_.end() && place->second.maximised;
    view->on_form_changed = [this, window, f = &form](tk::Prop p) {
        if (p == tk::Prop::Caption) {
            window->setWindowTitle(qstr(f->caption()));
        } else if (p == tk::Prop::Bounds) {
            const auto& nb = f->bounds();
            place_inside(*window, QRect(nb.left, nb.top, nb.width, nb.height));
        } else if (p == tk::Prop::Custom) {
            if (f->window_state() == tk::WindowState::Maximized)
                window->showMaximized();
            else if (f->window_state() == tk::WindowState::Minimized)
                window->showMinimized();
        }
    };
    view->on_menus_changed = [this, f = &form] {
        if (tk::app().active_form() == f)
            merge_menus();
    };
    auto watch = std::make_shared<DestroyWatch>(form, [this, f = &form] { form_released(f); });
    children_.push_back({&form, window, view, std::move(watch), false, form.class_name(),
                         QRect(b.left, b.top, b.width, b.height), maximised});
}

void MainWindow::remember_place(const Child& gone) {
    // `gone.form` may be on its way out: its class is read from the record kept at add_form.
    if (gone.class_name.empty())
        return;
    Place p;
    p.maximised = gone.window->isMaximized();
    const QSize size = static_cast<FormWindow*>(gone.window.data())->normal_size();
    const QSize design(gone.design.width(), gone.design.height());
    if (size.isValid() && size != design)
        p.size = size;
    if (p.maximised || p.size.isValid())
        places_[gone.class_name] = p;
    else
        places_.erase(gone.class_name);
}

QByteArray MainWindow::layout() const {
    QJsonObject all;
    for (const auto& [name, p] : places_) {
        QJsonObject o;
        if (p.size.isValid()) {
            o[QStringLiteral("width")] = p.size.width();
            o[QStringLiteral("height")] = p.size.height();
        }
        o[QStringLiteral("maximised")] = p.maximised;
        all[QString::fromStdString(name)] = o;
    }
    return QJsonDocument(all).toJson(QJsonDocument::Compact);
}

void MainWindow::set_layout(const QByteArray& text) {
    places_.clear();
    const QJsonObject all = QJsonDocument::fromJson(text).object();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject o = it->toObject();
        Place p;
        const int w = o.value(QStringLiteral("width")).toInt(),
                  h = o.value(QStringLiteral("height")).toInt();
        // A size from another screen or a damaged file: only what could be a window is kept.
        if (w >= 50 && h >= 50 && w <= 20000 && h <= 20000)
            p.size = QSize(w, h);
        p.maximised = o.value(QStringLiteral("maximised")).toBool();
        if (p.size.isValid() || p.maximised)
            places_[it.key().toStdString()] = p;
    }
}

void MainWindow::place_inside(QMdiSubWindow& window, QRect at) const {
    // The form keeps its bounds; its window moves left and up as far as it takes to be seen
    // whole in the area the main window has (it never moves past the top-left corner).
    const QSize area = mdi_->viewport()->size();
    // Before the area has a size the bounds are used as they are. In an area of 1000 by 600, a
    // window 300 wide at left 900 moves to 700. One 1200 wide gives min(900, -200), which max
    // raises to 0, so its left edge stays visible.
    if (area.width() > 0 && area.height() > 0) {
        at.moveLeft(std::max(0, std::min(at.left(), area.width() - at.width())));
        at.moveTop(std::max(0, std::min(at.top(), area.height() - at.height())));
    }
    window.setGeometry(at);
}

void MainWindow::form_activated(tk::Form& form) {
    const Child* c = child_of(&form);
    if (!c || !c->window)
        return;
    {
        MirrorGuard guard;
        if (!c->window->isVisible()) {
            c->window->show();
            if (form.window_state() == tk::WindowState::Maximized || c->open_maximised)
                c->window->showMaximized();
        }
        if (mdi_->activeSubWindow() != c->window)
            mdi_->setActiveSubWindow(c->window);
    }
    merge_menus();
    if (!PersonActions::running()) {
        tk::Form* f = &form;
        focus_first_control(); // may release forms: look the view up again
        if (FormView* v = view_of(f))
            v->sync_focus();
    }
}

void MainWindow::focus_first_control() {
    // A window shown for the first time with no control focused by its own handlers gets the
    // focus on its first control, as the desktop gives it, through the model's tab order.
    tk::Form* form = tk::app().active_form();
    Child* c = child_of(form);
    if (!c || c->shown)
        return;
    // Set before the action runs, so a call that comes back here through sync_active does not tab
    // a second time. It is also set when a handler has already focused a control, so that choice
    // stands.
    c->shown = true;
    if (!form->active_control())
        PersonActions::run([form] { form->user_tab(); });
}

void MainWindow::form_released(tk::Form* form) {
    // `form` may be on its way out already: it is only compared, never used.
    auto it = std::find_if(children_.begin(), children_.end(),
                           [form](const Child& c) { return c.form == form; });
    if (it == children_.end())
        return;
    Child gone = std::move(*it);
    children_.erase(it);
    if (gone.view)
        gone.view->detach();
    const bool was_maximised = gone.window && gone.window->isMaximized();
    if (gone.window) {
        remember_place(gone);
        static_cast<FormWindow*>(gone.window.data())->released();
        MirrorGuard guard;
        // The window may be the one whose button is still being clicked: delete it later.
        gone.window->hide();
        mdi_->removeSubWindow(gone.window);
        gone.window->deleteLater();
    }
    merge_menus();
    // The window that comes forward in its place becomes the active screen, as any window
    // brought forward: its activate rule runs and its menus join the menu bar.
    QTimer::singleShot(0, this, [this, was_maximised] { activate_remaining(was_maximised); });
}

void MainWindow::activate_remaining(bool maximised) {
    if (children_.empty())
        return;
    const Child* c = child_of(mdi_->activeSubWindow());
    if (!c)
        c = &children_.back();
    if (!c->form || !c->window || !c->window->isVisible())
        return;
    if (maximised && !c->window->isMaximized()) {
        // The area restores the others when the maximised window goes: the person had them all
        // maximised.
        MirrorGuard guard;
        c->window->showMaximized();
    }
    if (tk::app().active_form() || PersonActions::running())
        return;
    tk::Form* form = c->form;
    // The window that comes forward runs its activate rule, which decides where the focus goes
    // (the sales-target screen's takes the shell's branch again and goes to that field: moving
    // on from there to where the person was would run that field's checks on a filter the rule
    // just changed). A screen whose rule leaves the focus alone keeps it where it was; the view
    // shows it there.
    PersonActions::run([form] { tk::app().activate(*form); });
    if (FormView* v = view_of(form))
        v->sync_focus();
}

// Runs after an action and catches up on what was held back during it: the first focus, the window
// in front and the merged menus. The application's active form wins over the window Qt has in
// front.
void MainWindow::sync_active() {
    focus_first_control();
    tk::Form* active = tk::app().active_form();
    const Child* c = child_of(active);
    if (c && c->window && mdi_->activeSubWindow() != c->window) {
        MirrorGuard guard;
        mdi_->setActiveSubWindow(c->window);
    }
    merge_menus();
}

void MainWindow::merge_menus() {
    // removeAction takes a menu off the bar without deleting it; the menus still belong to the
    // form's view.
    for (QAction* a : merged_)
        menuBar()->removeAction(a);
    merged_.clear();
    const Child* c = child_of(tk::app().active_form());
    if (!c || !c->view)
        return;
    for (QMenu* m : c->view->menus()) {
        // Inserting each menu before the window menu keeps the form's own order: Arquivo, Telas,
        // the form's menus, Janela, Ajuda.
        menuBar()->insertMenu(window_menu_->menuAction(), m);
        merged_.push_back(m->menuAction());
    }
}

void MainWindow::fill_window_menu() {
    window_menu_->clear();
    window_menu_->addAction(QStringLiteral("&Cascata"), mdi_, &QMdiArea::cascadeSubWindows);
    window_menu_->addAction(QStringLiteral("&Lado a lado"), mdi_, &QMdiArea::tileSubWindows);
    // Closing the active window is the person closing its screen (its close handling decides).
    QAction* close =
        window_menu_->addAction(QStringLiteral("&Fechar"), mdi_, &QMdiArea::closeActiveSubWindow);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    window_menu_->addSeparator();
    int n = 1;
    for (const Child& c : children_) {
        if (!c.window)
            continue;
        QAction* a =
            window_menu_->addAction(QStringLiteral("&%1 %2").arg(n++).arg(c.window->windowTitle()));
        a->setCheckable(true);
        a->setChecked(mdi_->activeSubWindow() == c.window);
        // The entry may outlive its window, so a weak pointer is checked on use. No MirrorGuard is
        // taken here: the activation signal has to reach the application, because this is the
        // person's choice.
        QPointer<QMdiSubWindow> w = c.window;
        connect(a, &QAction::triggered, this, [this, w] {
            if (w)
                mdi_->setActiveSubWindow(w);
        });
    }
}

// Runs the opener and finds the screen it opened by comparing the form lists: with A before and A,
// B after, B's caption becomes the menu entry. A caption already listed is not added again, and
// its first opener is kept.
void MainWindow::open_screen(std::function<void()> open) {
    const std::vector<tk::Form*> before = tk::app().forms();
    PersonActions::run(open);
    QString caption;
    for (tk::Form* f : tk::app().forms())
        if (std::find(before.begin(), before.end(), f) == before.end()) {
            caption = qstr(f->caption());
            break;
        }
    if (caption.isEmpty())
        return; // nothing new opened (it was open already, or it failed)
    for (const Screen& s : screens_)
        if (s.caption == caption)
            return;
    screens_.push_back({caption, std::move(open)});
    fill_screens_menu();
}

void MainWindow::fill_screens_menu() {
    screens_menu_->clear();
    screens_menu_->setEnabled(!screens_.empty());
    int n = 1;
    for (const Screen& s : screens_) {
        QAction* a = screens_menu_->addAction(QStringLiteral("&%1 %2").arg(n++).arg(s.caption));
        // Each entry holds its own copy, because screens_ can grow and the menu be rebuilt while
        // the opener runs.
        const auto open = s.open;
        connect(a, &QAction::triggered, this, [open] {
            if (!PersonActions::running())
                PersonActions::run(open);
        });
    }
}

void MainWindow::show_help() {
    tk::Form* form = tk::app().active_form();
    if (!form || PersonActions::running())
        return;
    PersonActions::run(
        [form] { host::person().show_help(form->help_file(), form->help_context()); });
}

void MainWindow::show_about() {
    QMessageBox::about(this, QStringLiteral("Sobre o objvenda"),
                       about_text_.isEmpty() ? QStringLiteral("objvenda") : about_text_);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The area watches every key for its window switching once it is shown; the last filter
    // installed sees the keys first.
    qApp->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    const auto* e = static_cast<QKeyEvent*>(event);
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    int step = 0;
    if (mods == Qt::ControlModifier && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_PageDown))
        step = 1;
    else if ((mods == (Qt::ControlModifier | Qt::ShiftModifier) &&
              (e->key() == Qt::Key_Backtab || e->key() == Qt::Key_Tab)) ||
             (mods == Qt::ControlModifier && e->key() == Qt::Key_PageUp))
        step = -1;
    if (step == 0 || QApplication::activeModalWidget() || PersonActions::running())
        return QMainWindow::eventFilter(watched, event);
    const Child* c = child_of(tk::app().active_form());
    auto* w = static_cast<QWidget*>(watched);
    if (!c || !c->view || !(w == c->view || c->view->isAncestorOf(w)))
        return QMainWindow::eventFilter(watched, event);
    return c->view->switch_page(step) || QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (PersonActions::running()) {
        event->ignore();
        return;
    }
    // One screen that stays open keeps the shell open.
    if (!close_all_screens()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool MainWindow::close_all_screens() {
    for (tk::Form* f : tk::app().forms()) {
        if (!tk::app().owns(f))
            continue;
        PersonActions::run([f] { f->close(); });
    }
    return tk::app().forms().empty();
}

} // namespace objv::shell::qt
