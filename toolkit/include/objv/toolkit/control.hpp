// Controls: plain objects with the properties and events a screen works on.
//
// Every control belongs to one form, is found on it by name, and may hold children (panels,
// group boxes, tab sheets, menus). Each property change is reported to observers with the
// property that changed, so that a renderer can mirror it. Setting a property to the value it
// already has reports nothing and runs no change event.
#pragma once

#include "objv/toolkit/observer.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace objv::tk {

class Form;

enum class ControlKind {
    Form,
    Panel,
    GroupBox,
    ScrollBox,
    Label,
    Edit,
    MaskedEdit,
    DateEdit,
    Button, // tool button, flat button, lookup button
    RadioButton,
    CheckBox,
    PageControl,
    TabSheet,
    Grid,
    Navigator,
    DBText,
    Matrix, // a sheet of amounts edited like a spreadsheet (matrix.hpp)
    Menu,
    MenuItem,
    Other, // non-visual components that still carry a name (queries, connections)
};

// Colours that carry meaning on these screens.
enum class Color { Default, InfoBk, BtnFace, Window, Blue, Red };

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
};

enum class Align { None, Top, Bottom, Left, Right, Client };

// The sides of its parent a control without alignment keeps its distance to when a renderer
// shows the parent larger or smaller than its bounds: anchored left and right it stretches,
// right only it moves. The headless bounds never change with it.
enum Anchor : unsigned { AnchorLeft = 1, AnchorTop = 2, AnchorRight = 4, AnchorBottom = 8 };
inline constexpr unsigned kDefaultAnchors = AnchorLeft | AnchorTop;

enum class Prop {
    Text,
    Caption,
    Enabled,
    ReadOnly,
    Visible,
    Color,
    Bold,
    Mask,
    MaxLength,
    TabOrder,
    TabStop,
    Bounds,
    Align,
    Hint,
    Tag,
    Checked,
    ActivePage,
    Shortcut,
    Glyph,
    Columns,      // a grid's column list or a column's settings
    SelectedCell, // a grid's selected row or column
    DataSource,   // a data-aware control was bound to another data source
    Date,         // a date editor's value or settings
    Custom,       // a subclass-specific property; see the subclass
};

class Control {
public:
    Control(Form* form, std::string name, ControlKind kind, Control* parent);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    ControlKind kind() const { return kind_; }
    Form* form() const { return form_; }
    Control* parent() const { return parent_; }
    const std::vector<Control*>& children() const { return children_; }
    // True when this control is `other` or lies inside it.
    bool is_within(const Control& other) const;

    const std::string& caption() const { return caption_; }
    void set_caption(std::string v);
    bool enabled() const { return enabled_; }
    void set_enabled(bool v);
    bool visible() const { return visible_; }
    void set_visible(bool v);
    Color color() const { return color_; }
    void set_color(Color v);
    bool bold() const { return bold_; }
    void set_bold(bool v);
    int tab_order() const { return tab_order_; }
    void set_tab_order(int v);
    bool tab_stop() const { return tab_stop_; }
    void set_tab_stop(bool v);
    const Bounds& bounds() const { return bounds_; }
    void set_bounds(Bounds v);
    Align align() const { return align_; }
    void set_align(Align v);
    unsigned anchors() const { return anchors_; }
    // Tells observers as an Align change: both say where the control stands in its parent.
    void set_anchors(unsigned v);
    const std::string& hint() const { return hint_; }
    void set_hint(std::string v);
    int tag() const { return tag_; }
    void set_tag(int v);

    // Enabled and visible here and in every container up to the form.
    bool effectively_enabled() const;
    bool effectively_visible() const;
    // Whether this kind of control can hold the focus at all (edits, radio buttons, grids,
    // check boxes, page controls); see can_focus() for the current answer.
    virtual bool focusable_kind() const;
    // Focusable kind, effectively enabled and visible.
    bool can_focus() const;

    // Run when the focus enters or leaves this control or a control inside it (see Form).
    std::function<void(Control&)> on_enter;
    std::function<void(Control&)> on_exit;

    [[nodiscard]] Subscription observe(std::function<void(Control&, Prop)> cb) {
        return observers_.subscribe(std::move(cb));
    }

    // Called by the form right before and after the focus leaves or reaches this control
    // itself (not a container); a grid uses it to write its cell editor back and to drop an
    // untouched new row. Runs before on_exit and after on_enter respectively.
    virtual void focus_leaving() {}
    virtual void focus_arrived() {}

protected:
    void changed(Prop p);

private:
    friend class Form;
    Form* form_;
    std::string name_;
    ControlKind kind_;
    Control* parent_;
    std::vector<Control*> children_;
    std::string caption_;
    bool enabled_ = true;
    bool visible_ = true;
    Color color_ = Color::Default;
    bool bold_ = false;
    int tab_order_ = -1;
    bool tab_stop_ = true;
    Bounds bounds_;
    Align align_ = Align::None;
    unsigned anchors_ = kDefaultAnchors;
    std::string hint_;
    int tag_ = 0;
    ObserverList<Control&, Prop> observers_;
};

// Containers and static controls with nothing beyond the base: panels, group boxes, scroll
// boxes and labels use Control directly through these aliases for readability.
class Panel : public Control {
public:
    Panel(Form* f, std::string name, Control* parent, ControlKind kind = ControlKind::Panel)
        : Control(f, std::move(name), kind, parent) {}
};

class GroupBox : public Control {
public:
    GroupBox(Form* f, std::string name, Control* parent)
        : Control(f, std::move(name), ControlKind::GroupBox, parent) {}
};

class Label : public Control {
public:
    Label(Form* f, std::string name, Control* parent)
        : Control(f, std::move(name), ControlKind::Label, parent) {}
};

// A non-visual component that is still named on its form (queries, connections, message
// tables), so that scripts and renderers can find it.
class Component : public Control {
public:
    Component(Form* f, std::string name, Control* parent)
        : Control(f, std::move(name), ControlKind::Other, parent) {}
    bool focusable_kind() const override { return false; }
};

} // namespace objv::tk
