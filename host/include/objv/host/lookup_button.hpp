// TBtnPesquisa: the lookup button beside a code field.
#pragma once

#include "objv/toolkit/buttons.hpp"
#include "objv/toolkit/data_source.hpp"
#include "objv/toolkit/edit.hpp"

namespace objv::host {

class TBtnPesquisa : public tk::Button {
public:
    TBtnPesquisa(tk::Form* f, std::string name, tk::Control* parent);

    tk::Edit* Associate = nullptr;
    std::string Title;
    tk::DataSource* DataSource = nullptr;
    std::string EmptyError; // shown when the lookup has no row

    // The screen prepares the lookup query; throwing cancels the lookup.
    std::function<void(TBtnPesquisa&)> OnBeforePesq;
    // The chosen row is current in the data source's record set.
    std::function<void(TBtnPesquisa&)> OnAfterPesq;
    // When set, a click runs it instead of the built-in lookup.
    std::function<void(TBtnPesquisa&)> OnClick;

    // A click: OnClick when set; else OnBeforePesq, then the lookup over DataSource's rows under
    // Title (EmptyError as an error when there is none, ending the operation), then OnAfterPesq
    // when the person chose a row.
    void user_click() override;
    void Execute();
};

// TButtonFlat: a flat tool button with a picture and a hint.
class TButtonFlat : public tk::Button {
public:
    TButtonFlat(tk::Form* f, std::string name, tk::Control* parent) : tk::Button(f, std::move(name), parent) {}
};

} // namespace objv::host
