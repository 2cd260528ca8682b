// Text edits, with or without a mask.
#pragma once

#include "objv/toolkit/control.hpp"
#include "objv/toolkit/edit_mask.hpp"

#include <optional>

namespace objv::tk {

class Edit : public Control {
public:
    Edit(Form* f, std::string name, Control* parent, ControlKind kind = ControlKind::Edit);

    const std::string& text() const { return text_; }
    // Code setting the text: not filtered by the mask or the maximum length. Runs on_change
    // when the text really changes.
    void set_text(std::string v);
    void clear() { set_text(""); }

    bool read_only() const { return read_only_; }
    void set_read_only(bool v);
    // Maximum length in characters; 0 means none.
    int max_length() const { return max_length_; }
    void set_max_length(int v);
    const EditMask& mask() const { return mask_; }
    void set_mask(std::string_view spec);

    // Runs whenever the text really changes, whoever changed it.
    std::function<void(Edit&)> on_change;
    // Sees each typed character first; setting it to 0 drops it.
    std::function<void(Edit&, char32_t&)> on_key_press;

    // The person typing one character at the end of the text: the key filter, then the mask and
    // the maximum length decide; a refused character is dropped. Backspace (8) removes the last
    // character. Does nothing when read-only or disabled. Returns whether the text changed.
    bool user_key(char32_t ch);
    // The person replacing the whole text by typing `text` key by key (select all, then type).
    void user_type(std::string_view text);

    bool focusable_kind() const override { return true; }

protected:
    // Text a subclass computes before it is stored (a date editor keeps its date in step).
    virtual void text_changed() {}

private:
    // The text after typing `ch` into `base` (mask and maximum length), or none when refused.
    std::optional<std::string> typed(std::string_view base, char32_t ch) const;

    std::string text_;
    bool read_only_ = false;
    int max_length_ = 0;
    EditMask mask_;
};

class MaskedEdit : public Edit {
public:
    MaskedEdit(Form* f, std::string name, Control* parent)
        : Edit(f, std::move(name), parent, ControlKind::MaskedEdit) {}
};

} // namespace objv::tk
