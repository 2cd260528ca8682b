// Numbers as a person types them into a money or quantity entry. One reader serves every entry:
// the grids' number fields and the screens' own amount edits.
//
// Two forms, one per shell, chosen for the whole process (host::ProcessScope::set_number_form):
// - Brazilian (the desktop): a comma separates the decimals and a dot only groups thousands, so
//   "1.800" is 1800 and "1.725,50" is 1725.5. A dot must be followed by a group of exactly three
//   digits, and the first group holds one to three: "1.80", "1.8000" and "1,2,3" are refused
//   rather than read some other way.
// - Plain (the script shell, the default): as the Brazilian form with a comma, but without one a
//   single dot is the decimal point ("1700.5"), as scripts and packets write numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace objv::tk {

enum class NumberForm { Plain, Brazilian };

// TypedNumber — What read_typed_number() made of a text: the value, or why it was refused (a
// sentence for the person, in Portuguese). An empty text gives neither.
struct TypedNumber {
    std::optional<double> value;
    std::string problem;
};

// read_typed_number() — The number a text means in that form; blanks around it are ignored.
TypedNumber read_typed_number(std::string_view text, NumberForm form);
// read_typed_integer() — As read_typed_number(), for a whole number ("1.800" in the Brazilian
// form); a fraction is refused.
std::optional<std::int64_t> read_typed_integer(std::string_view text, NumberForm form);

// typed_number_form() — The form the entries of this process read (Plain until a shell sets it).
NumberForm typed_number_form();
// set_typed_number_form() — Sets it and returns the one before (host::ProcessScope puts that
// back).
NumberForm set_typed_number_form(NumberForm form);

// typed_number_hint() — How numbers are written in the process's form, the sentence that follows
// a refusal ("" for the plain form).
std::string_view typed_number_hint();

// The person's typed text in the process's form.
inline TypedNumber read_typed_number(std::string_view text) {
    return read_typed_number(text, typed_number_form());
}

} // namespace objv::tk
