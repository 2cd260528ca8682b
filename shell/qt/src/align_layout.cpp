/*
 * Places a parent's child views by alignment and anchors. One rectangle, first the whole client
 * area, is cut down as edge-aligned children are placed: tops and bottoms over the full width,
 * then lefts and rights in the height left between them, then client-aligned children in the rest.
 * Changing the order of the passes changes who owns the corners. Unaligned children ignore that
 * rectangle and follow their own bounds and anchors.
 */
#include "objv/shell/qt/align_layout.hpp"

#include "objv/shell/qt/control_view.hpp"

#include <algorithm>

namespace objv::shell::qt {

namespace {

QSize size_of(const ControlView& v) {
    return v.layout_size();
}

// Hidden controls are left out, so they take up no space and the others close the gap.
std::vector<ControlView*> with_align(const std::vector<ControlView*>& all, tk::Align a) {
    std::vector<ControlView*> out;
    for (ControlView* v : all)
        if (v->control().align() == a && v->control().visible())
            out.push_back(v);
    return out;
}

} // namespace

void arrange_children(const std::vector<ControlView*>& children, QRect client, QSize grown) {
    QRect r = client;
    auto tops = with_align(children, tk::Align::Top);
    // The model's bounds give only the order here, while the height comes from the view; equal
    // tops keep their order in `children`.
    std::stable_sort(tops.begin(), tops.end(), [](auto* a, auto* b) {
        return a->control().bounds().top < b->control().bounds().top;
    });
    for (ControlView* v : tops) {
        const int h = size_of(*v).height();
        v->widget()->setGeometry(r.left(), r.top(), r.width(), h);
        r.setTop(r.top() + h);
    }
    auto bottoms = with_align(children, tk::Align::Bottom);
    // Descending, so the lowest control gets the outer edge and the others stack upwards from it.
    std::stable_sort(bottoms.begin(), bottoms.end(), [](auto* a, auto* b) {
        return a->control().bounds().top > b->control().bounds().top;
    });
    for (ControlView* v : bottoms) {
        const int h = size_of(*v).height();
        // QRect::bottom() is top + height - 1, hence the + 1: with bottom 99, a height of 10
        // starts at 90 and leaves 89 as the new bottom.
        v->widget()->setGeometry(r.left(), r.bottom() + 1 - h, r.width(), h);
        r.setBottom(r.bottom() - h);
    }
    auto lefts = with_align(children, tk::Align::Left);
    std::stable_sort(lefts.begin(), lefts.end(), [](auto* a, auto* b) {
        return a->control().bounds().left < b->control().bounds().left;
    });
    // With nothing aligned to the client area, the last control aligned left takes the width a
    // window wider than the design leaves between the left and right ones.
    const bool has_client = !with_align(children, tk::Align::Client).empty();
    int rights_width = 0;
    for (ControlView* v : with_align(children, tk::Align::Right))
        rights_width += size_of(*v).width();
    for (ControlView* v : lefts) {
        int w = size_of(*v).width();
        // `r` has already lost the earlier lefts: with 350 left and rights of 100, the last one
        // gets at least 250.
        if (!has_client && grown.width() > 0 && v == lefts.back())
            w = std::max(w, r.width() - rights_width);
        v->widget()->setGeometry(r.left(), r.top(), w, r.height());
        r.setLeft(r.left() + w);
    }
    auto rights = with_align(children, tk::Align::Right);
    std::stable_sort(rights.begin(), rights.end(), [](auto* a, auto* b) {
        return a->control().bounds().left > b->control().bounds().left;
    });
    for (ControlView* v : rights) {
        const int w = size_of(*v).width();
        v->widget()->setGeometry(r.right() + 1 - w, r.top(), w, r.height());
        r.setRight(r.right() - w);
    }
    for (ControlView* v : with_align(children, tk::Align::Client))
        v->widget()->setGeometry(r.normalized());
    for (ControlView* v : with_align(children, tk::Align::None)) {
        const auto& b = v->control().bounds();
        const unsigned anchors = v->control().anchors();
        QRect at(QPoint(b.left, b.top), size_of(*v));
        // Both anchors stretch, the far one alone moves, otherwise nothing changes: length 200
        // with `by` -180 gives max(50, 20) = 50.
        const auto follow = [](int& start, int& length, int by, bool near, bool far) {
            if (far && near)
                length = std::max(length / 4, length + by); // never shrinks away
            else if (far)
                start += by;
        };
        int left = at.left(), width = at.width(), top = at.top(), height = at.height();
        follow(left, width, grown.width(), anchors & tk::AnchorLeft, anchors & tk::AnchorRight);
        follow(top, height, grown.height(), anchors & tk::AnchorTop, anchors & tk::AnchorBottom);
        v->widget()->setGeometry(left, top, width, height);
    }
}

} // namespace objv::shell::qt
