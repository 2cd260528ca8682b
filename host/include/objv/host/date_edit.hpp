// TDateEditPlus: the date editor.
//
// Its text is "dd/mm/yyyy" (with ShowDia false, "mm/yyyy": the month and year only) and empty
// without a date. The person types the digits of the date; the separators come by themselves
// ("01032026" and "01/03/2026" give the same text); with ShowDia false a typed day is accepted
// and only its month and year are kept. A typed text that is no valid date stays as typed:
// IsDateValid() is then false and GetDate() empty.
#pragma once

#include "objv/toolkit/edit.hpp"
#include "objv/wire/packet.hpp"

#include <optional>
#include <string>
#include <vector>

namespace objv::host {

enum class EditStyle { UpDown, Combo };

class TDateEditPlus : public tk::Edit {
public:
    TDateEditPlus(tk::Form* f, std::string name, tk::Control* parent);

    // Settings.
    EditStyle EditStyle_ = EditStyle::Combo;
    bool ShowDia() const { return show_dia_; }
    void SetShowDia(bool v);
    std::vector<std::string> NomeSemana; // weekday names, Sunday first
    bool SaveTime = false;
    tk::Color ValidDateColor = tk::Color::Blue;

    // The date shown, or none (empty or invalid text). With ShowDia false, the first of the
    // month shown.
    std::optional<wire::Date> GetDate() const;
    // The first and the last day of the month of the date shown; none without a valid date.
    std::optional<wire::Date> GetPrimDia() const;
    std::optional<wire::Date> GetUltDia() const;
    bool IsDateValid() const;
    // Code setting the date (the text follows).
    void SetDate(std::optional<wire::Date> d);
    // When the text is not empty and not a valid date: the focus stays here and the error
    // "Data inválida." ends the operation (MensErro).
    void CheckValidDate();
    // Up and down buttons: a day (a month with ShowDia false) later or earlier.
    void user_step(int delta);
    // The weekday name of the date shown ("" without one).
    std::string weekday_name() const;
    // Whether the renderer shows the text in ValidDateColor.
    bool shows_valid_colour() const { return IsDateValid(); }

protected:
    void text_changed() override;

private:
    bool show_dia_ = true;
};

} // namespace objv::host
