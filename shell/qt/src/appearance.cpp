/*
 * Turns the toolkit's colours, bold flag and captions into Qt palettes, fonts and plain text. The
 * colour setters can be called repeatedly on one widget: the default colour brings back the
 * application's standard one, so an earlier colour does not linger.
 */
#include "objv/shell/qt/appearance.hpp"

#include "objv/shell/qt/value_text.hpp"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace objv::shell::qt {

QColor qcolor(tk::Color c) {
    switch (c) {
    case tk::Color::Default:
        // An invalid colour means "no colour of its own"; the setters test for it with isValid().
        return {};
    case tk::Color::InfoBk:
        return QColor(0xFF, 0xFF, 0xE1); // the tool-tip background of the desktop
    case tk::Color::BtnFace:
        return QColor(0xF0, 0xF0, 0xF0);
    case tk::Color::Window:
        return QColor(Qt::white);
    case tk::Color::Blue:
        return QColor(Qt::blue);
    case tk::Color::Red:
        return QColor(Qt::red);
    }
    return {};
}

void set_background(QWidget& w, tk::Color c) {
    QPalette pal = w.palette();
    const QColor colour = qcolor(c);
    const QPalette standard = QApplication::palette(&w);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base,
                     colour.isValid() ? colour : standard.color(group, QPalette::Base));
    w.setPalette(pal);
}

void set_text_colour(QWidget& w, tk::Color c) {
    QPalette pal = w.palette();
    const QColor colour = qcolor(c);
    const QPalette standard = QApplication::palette(&w);
    // The disabled group is left out, so a disabled widget keeps its own text colour;
    // set_background covers all three.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::Text,
                     colour.isValid() ? colour : standard.color(group, QPalette::Text));
    w.setPalette(pal);
}

void set_bold(QWidget& w, bool bold) {
    QFont f = QApplication::font();
    f.setBold(bold);
    w.setFont(f);
}

QString plain_caption(const std::string& caption) {
    QString out;
    const QString in = qstr(caption);
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == u'&') {
            // A doubled & stands for one real &, a single one is dropped: "&Salvar && Sair"
            // becomes "Salvar & Sair".
            if (i + 1 < in.size() && in[i + 1] == u'&')
                out += u'&', ++i;
            continue;
        }
        out += in[i];
    }
    return out;
}

} // namespace objv::shell::qt
