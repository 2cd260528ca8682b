/*
 * Draws the shell's 16-pixel icons with QPainter instead of loading images. glyph_icon() finds a
 * name in catalogue() and runs its drawing through paint() twice, in its own colour and in grey,
 * for the normal and disabled pictures of one QIcon. A name not in the catalogue gives a boxed
 * letter, or an empty icon if no letter was passed. Each drawing sets the pen and brush it needs,
 * as paint() starts with a fresh painter.
 */
#include "objv/shell/qt/glyphs.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <functional>
#include <utility>

namespace objv::shell::qt {

namespace {

// Sizes the pixmap and the text boxes only. The drawings use fixed coordinates for a 16 by 16
// square, y growing downwards, so changing this alone would crop them or leave a margin.
constexpr int kSize = 16;

// Each drawing gets its main colour: the glyph's own, or grey for the disabled picture.
using Draw = void (*)(QPainter&, const QColor&);

QPen pen(const QColor& c, qreal w = 1.6) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void draw_plus(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 2.4));
    p.drawLine(QPointF(8, 3), QPointF(8, 13));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}
void draw_minus(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 2.4));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}
// The tip shares the edge from (3, 11) to (5, 13) with the body, and its full colour sets it off
// from the lighter wood.
void draw_pencil(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.2));
    p.setBrush(c.lighter(150));
    QPolygonF body;
    body << QPointF(3, 11) << QPointF(11, 3) << QPointF(13, 5) << QPointF(5, 13);
    p.drawPolygon(body);
    p.setBrush(c);
    QPolygonF tip;
    tip << QPointF(3, 11) << QPointF(5, 13) << QPointF(2, 14);
    p.drawPolygon(tip);
}
void draw_check(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 2.4));
    p.drawPolyline(QPolygonF() << QPointF(3, 8) << QPointF(7, 12) << QPointF(13, 4));
}
void draw_cross(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 2.4));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}
// The lens rim crosses the diagonal at about 9.3 (6.5 plus 4 × 0.71), so the handle starting at
// 9.5 touches it without entering the glass.
void draw_magnifier(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(6.5, 6.5), 4, 4);
    p.setPen(pen(c, 2.6));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
}
// The white label and shutter must come after the filled square, which would cover them.
void draw_disk(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.2));
    p.setBrush(c);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 2.5, 7, 4));
    p.drawRect(QRectF(4.5, 9, 7, 4.5));
}
void draw_verify(QPainter& p, const QColor& c) {
    // A sheet with a tick: check the data again.
    p.setPen(pen(c, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 9, 12));
    // The tick comes last and runs past the sheet's right edge at 11.5, so it lies on top.
    p.setPen(pen(c, 2));
    p.drawPolyline(QPolygonF() << QPointF(5, 8) << QPointF(8, 11) << QPointF(14, 4));
}
// Painted from back to front: the lower sheet covers part of the body, as if coming out of it.
void draw_printer(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
}
void draw_help(QPainter& p, const QColor& c) {
    QFont f = p.font();
    f.setBold(true);
    // A size in pixels, not points, keeps the mark inside the square at any screen resolution.
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, QStringLiteral("?"));
}
// The arrow starts inside the door at x 8 and ends beyond its right edge at 10.5, pointing out.
void draw_door(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.2));
    p.setBrush(c.lighter(160));
    p.drawRect(QRectF(2.5, 1.5, 8, 13));
    p.setPen(pen(c, 2));
    p.drawLine(QPointF(8, 8), QPointF(14, 8));
    p.drawPolyline(QPolygonF() << QPointF(12, 5.5) << QPointF(14.5, 8) << QPointF(12, 10.5));
}
void draw_transfer(QPainter& p, const QColor& c) {
    // Two arrows: from one store to another.
    p.setPen(pen(c, 1.8));
    p.drawLine(QPointF(2, 5), QPointF(13, 5));
    p.drawPolyline(QPolygonF() << QPointF(10, 2) << QPointF(13.5, 5) << QPointF(10, 8));
    p.drawLine(QPointF(14, 11), QPointF(3, 11));
    p.drawPolyline(QPolygonF() << QPointF(6, 8) << QPointF(2.5, 11) << QPointF(6, 14));
}
// x is the left edge whichever way the triangle points; it is 5 wide and runs from y 3 to 13. At x
// 5.5 it ends at 10.5, centred on 8.
void draw_triangle(QPainter& p, const QColor& c, bool left, qreal x) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPolygonF t;
    if (left)
        t << QPointF(x + 5, 3) << QPointF(x, 8) << QPointF(x + 5, 13);
    else
        t << QPointF(x, 3) << QPointF(x + 5, 8) << QPointF(x, 13);
    p.drawPolygon(t);
}
void draw_bar(QPainter& p, const QColor& c, qreal x) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(x, 3, 2, 10));
}
// The bar takes 3.5 to 5.5 and the triangle 6.5 to 11.5, a gap of one pixel. draw_last() is the
// mirror image about x 8.
void draw_first(QPainter& p, const QColor& c) {
    draw_bar(p, c, 3.5);
    draw_triangle(p, c, true, 6.5);
}
void draw_prior(QPainter& p, const QColor& c) {
    draw_triangle(p, c, true, 5.5);
}
void draw_next(QPainter& p, const QColor& c) {
    draw_triangle(p, c, false, 5.5);
}
void draw_last(QPainter& p, const QColor& c) {
    draw_triangle(p, c, false, 4.5);
    draw_bar(p, c, 10.5);
}
void draw_up(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF() << QPointF(3, 11) << QPointF(8, 5) << QPointF(13, 11));
}
void draw_refresh(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock. This one
    // starts at 30 degrees and sweeps 280, leaving 80 open; the arrow head covers its start.
    p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF() << QPointF(10, 1.5) << QPointF(14.5, 4.5) << QPointF(10, 7));
}
void draw_ellipsis(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (qreal x : {3.0, 7.0, 11.0})
        p.drawEllipse(QPointF(x + 1, 11), 1.2, 1.2);
}
void draw_calendar(QPainter& p, const QColor& c) {
    p.setPen(pen(c, 1.1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.setBrush(c);
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    p.setPen(Qt::NoPen);
    // Six day squares: columns start at 3.5, 7 and 10.5, rows at 7.5 and 11, so the last ends at
    // 12.5 by 13, inside the frame.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(3.5 + col * 3.5, 7.5 + row * 3.5, 2, 2));
}

// The name is a view that does not own its text; the catalogue fills it from string literals,
// which last as long as the program.
struct Entry {
    std::string_view name;
    Draw draw;
    QColor colour;
};

// Built on first use and kept, so pointers to entries stay valid. The size must match the rows:
// one too many does not compile, and one too few leaves an entry with an empty name and a null
// draw function that find("") would return.
const std::array<Entry, 27>& catalogue() {
    static const std::array<Entry, 27> entries = {{
        // The record commands of the base grid form and the tool buttons of the base forms.
        {"sbtIncluir", draw_plus, QColor(0x1B, 0x8A, 0x2F)},
        {"sbtAlterar", draw_pencil, QColor(0xC0, 0x7A, 0x10)},
        {"sbtExcluir", draw_minus, QColor(0xC0, 0x20, 0x20)},
        {"sbtVerificar", draw_verify, QColor(0x20, 0x50, 0xA0)},
        {"sbtLocalizar", draw_magnifier, QColor(0x30, 0x30, 0x30)},
        {"sbtGravar", draw_disk, QColor(0x20, 0x40, 0x90)},
        {"sbtCancelar", draw_cross, QColor(0xC0, 0x20, 0x20)},
        {"sbtImprimir", draw_printer, QColor(0x40, 0x40, 0x40)},
        {"sbtAjuda", draw_help, QColor(0x20, 0x50, 0xB0)},
        {"sbtFechar", draw_door, QColor(0x80, 0x40, 0x10)},
        {"sbtConfirma", draw_check, QColor(0x1B, 0x8A, 0x2F)},
        // Pictures the loaded modules name as their buttons' resources (the shell's resource
        // bundle: a module carries no images of its own).
        {"sbtAutomatico", draw_transfer, QColor(0x20, 0x60, 0xB0)},
        // The lookup button beside a code field.
        {"lookup", draw_magnifier, QColor(0x30, 0x30, 0x30)},
        // The record navigator.
        {"nav-first", draw_first, QColor(0x20, 0x40, 0x90)},
        {"nav-prior", draw_prior, QColor(0x20, 0x40, 0x90)},
        {"nav-next", draw_next, QColor(0x20, 0x40, 0x90)},
        {"nav-last", draw_last, QColor(0x20, 0x40, 0x90)},
        {"nav-insert", draw_plus, QColor(0x1B, 0x8A, 0x2F)},
        {"nav-delete", draw_minus, QColor(0xC0, 0x20, 0x20)},
        {"nav-edit", draw_up, QColor(0x20, 0x40, 0x90)},
        {"nav-post", draw_check, QColor(0x1B, 0x8A, 0x2F)},
        {"nav-cancel", draw_cross, QColor(0xC0, 0x20, 0x20)},
        {"nav-refresh", draw_refresh, QColor(0x20, 0x40, 0x90)},
        // Grid cells and date editors.
        {"ellipsis", draw_ellipsis, QColor(0x20, 0x20, 0x20)},
        {"calendar", draw_calendar, QColor(0x20, 0x50, 0xA0)},
        {"help", draw_help, QColor(0x20, 0x50, 0xB0)},
        {"find", draw_magnifier, QColor(0x30, 0x30, 0x30)},
    }};
    return entries;
}

QPixmap paint(const std::function<void(QPainter&)>& draw) {
    QPixmap pix(kSize, kSize);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pix;
}

// The first match wins, so a repeated name further down would never be used.
const Entry* find(std::string_view name) {
    for (const auto& e : catalogue())
        if (e.name == name)
            return &e;
    return nullptr;
}

const QColor kDisabled(0xA0, 0xA0, 0xA0);

} // namespace

// Asks the catalogue only: a name that glyph_icon() would show as a fallback letter gives false.
bool has_glyph(std::string_view name) {
    return find(name) != nullptr;
}

QIcon glyph_icon(std::string_view name, QChar fallback_letter) {
    QIcon icon;
    if (const Entry* e = find(name)) {
        icon.addPixmap(paint([e](QPainter& p) { e->draw(p, e->colour); }), QIcon::Normal);
        // Without a disabled picture of its own, the icon would get one that Qt derives from the
        // normal picture.
        icon.addPixmap(paint([e](QPainter& p) { e->draw(p, kDisabled); }), QIcon::Disabled);
        return icon;
    }
    if (fallback_letter.isNull())
        return icon;
    // The inner lambda may capture by reference because paint() calls it before returning.
    auto letter = [fallback_letter](const QColor& c) {
        return paint([&](QPainter& p) {
            p.setPen(QPen(c, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
            QFont f = p.font();
            f.setBold(true);
            f.setPixelSize(11);
            p.setFont(f);
            p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, QString(fallback_letter));
        });
    };
    icon.addPixmap(letter(QColor(0x30, 0x30, 0x30)), QIcon::Normal);
    icon.addPixmap(letter(kDisabled), QIcon::Disabled);
    return icon;
}

} // namespace objv::shell::qt
