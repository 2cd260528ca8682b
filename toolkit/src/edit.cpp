/*
 * A text box whose typing goes through its mask. Program code calls set_text, which checks neither
 * mask nor length; keys go through on_key_press and then typed, which works out the resulting text
 * or refuses the key, and accepted text ends in set_text as well.
 */
#include "objv/toolkit/edit.hpp"

namespace objv::tk {

namespace {
constexpr char32_t kBackspace = 8;
}

Edit::Edit(Form* f, std::string name, Control* parent, ControlKind kind)
    : Control(f, std::move(name), kind, parent) {}

void Edit::set_text(std::string v) {
    if (text_ == v)
        return;
    text_ = std::move(v);
    text_changed();
    changed(Prop::Text);
    if (on_change)
        on_change(*this);
}

void Edit::set_read_only(bool v) {
    if (read_only_ == v)
        return;
    read_only_ = v;
    changed(Prop::ReadOnly);
}

void Edit::set_max_length(int v) {
    if (max_length_ == v)
        return;
    max_length_ = v;
    changed(Prop::MaxLength);
}

void Edit::set_mask(std::string_view spec) {
    if (mask_.spec() == spec)
        return;
    mask_ = EditMask(spec);
    changed(Prop::Mask);
}

std::optional<std::string> Edit::typed(std::string_view base, char32_t ch) const {
    if (ch == kBackspace)
        return mask_.erase_last(base);
    if (ch < 32)
        return std::nullopt; // other control keys do not enter text
    auto next = mask_.type(base, ch);
    // The limit applies to the stored text, so literals saved by the mask count too; 0 or less
    // means no limit.
    if (next && max_length_ > 0 && utf8_length(*next) > static_cast<std::size_t>(max_length_))
        return std::nullopt;
    return next;
}

bool Edit::user_key(char32_t ch) {
    if (read_only_ || !effectively_enabled())
        return false;
    if (on_key_press)
        on_key_press(*this, ch);
    // The handler can swallow a key by setting it to 0, or replace it with another.
    if (ch == 0)
        return false;
    auto next = typed(text_, ch);
    // A key that changes nothing, such as backspace in an empty text, is reported as not handled.
    if (!next || *next == text_)
        return false;
    set_text(std::move(*next));
    return true;
}

void Edit::user_type(std::string_view text) {
    if (read_only_ || !effectively_enabled())
        return;
    // The whole text is selected: the first key that gets through replaces it, and typing
    // nothing over it clears it.
    if (text.empty()) {
        set_text("");
        return;
    }
    bool selected = !text_.empty();
    for (char32_t ch : utf8_to_u32(text)) {
        if (!selected) {
            user_key(ch);
            continue;
        }
        if (on_key_press)
            on_key_press(*this, ch);
        if (ch == 0)
            continue;
        // Tried against an empty text, not text_, because the selection is being replaced. Without
        // a mask, typing "x1" over "abc" gives "x" here and "x1" through user_key; if no key gets
        // through, "abc" stays.
        auto next = typed("", ch);
        if (!next)
            continue;
        selected = false;
        set_text(std::move(*next));
    }
}

} // namespace objv::tk
