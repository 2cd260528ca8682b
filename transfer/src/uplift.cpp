// The optional uplift of a transfer: "Reajuste (%)" beside the destination period. Empty means
// none: the values are copied as stored and the transfer call keeps its ten arguments.
#include "Cli_vnd06802.hpp"

#include "objv/screens/plan_text.hpp"

namespace tk = objv::tk;

void TfrmObjtVndAutomatico::build_uplift() {
    auto& label = add<tk::Label>("lblReajuste", grbPerDestino);
    // Room for the whole caption at the left of its field.
    label.set_bounds({262, 23, 74, 13});
    label.set_caption("Reajuste (%)");
    edtReajuste = &add<tk::Edit>("edtReajuste", grbPerDestino);
    edtReajuste->set_bounds({340, 20, 50, 21});
    edtReajuste->set_tab_order(2);
    edtReajuste->set_max_length(8);
    edtReajuste->set_hint("Vazio: os valores são copiados como estão");
}

std::optional<double> TfrmObjtVndAutomatico::Reajuste() const {
    return objv::planning::parse_amount(edtReajuste->text());
}

void TfrmObjtVndAutomatico::Vd_Reajuste(bool flag) {
    if (objv::host::EmptyString(edtReajuste->text()))
        return;
    const auto v = Reajuste();
    if (!v || *v < -99.99 || *v > 1000) {
        set_focus(*edtReajuste);
        abort_with("Reajuste_Inv");
    }
}
