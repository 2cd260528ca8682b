// Unit Cli_vnd06802: the target transfer screen TfrmObjtVndAutomatico (screen VND06802) and its
// module variables.
//
// Copies the daily targets of one origin store and period to many destination stores and to a
// destination period of the same length. Sources by concern: frame.cpp (layout, create,
// activate, close), origin.cpp, destination.cpp, periods.cpp, transfer.cpp (confirm and reset).
#pragma once

#include "destination_choice.hpp"
#include "objv/host/host.hpp"

#include <memory>
#include <optional>
#include <string>

class TfrmObjtVndAutomatico : public objv::host::TfrmRotiGeral {
public:
    TfrmObjtVndAutomatico();
    ~TfrmObjtVndAutomatico() override;

    // Origin.
    objv::tk::GroupBox* grbOrigem = nullptr;
    objv::tk::Label* lblFilialOrigem = nullptr;
    objv::tk::MaskedEdit* medFilialOrigem = nullptr;
    objv::host::TBtnPesquisa* btpFilialOrigem = nullptr;
    objv::tk::Edit* edtFilialOrigem = nullptr;
    objv::tk::Label* lblLoja = nullptr;
    objv::tk::MaskedEdit* medLojaOrigem = nullptr;
    objv::host::TBtnPesquisa* btpLoja = nullptr;
    objv::tk::Edit* edtLojaOrigem = nullptr;
    objv::tk::GroupBox* grbPerOrigem = nullptr;
    objv::host::TDateEditPlus* depPerOrigemInicial = nullptr;
    objv::host::TDateEditPlus* depPerOrigemFinal = nullptr;

    // Destination.
    objv::tk::GroupBox* grbDestino = nullptr;
    objv::tk::GroupBox* grbFilial = nullptr;
    objv::tk::RadioButton* rdbFilialTodos = nullptr;
    objv::tk::RadioButton* rdbFilialLista = nullptr;
    objv::host::TBtnPesquisa* btpFilialDestino = nullptr;
    objv::tk::GroupBox* grbLoja = nullptr;
    objv::tk::RadioButton* rdbLojaTodos = nullptr;
    objv::tk::RadioButton* rdbLojaLista = nullptr;
    objv::host::TBtnPesquisa* btpLojaDestino = nullptr;
    objv::tk::GroupBox* grbPerDestino = nullptr;
    objv::host::TDateEditPlus* depPerDestinoInicial = nullptr;
    objv::host::TDateEditPlus* depPerDestinoFinal = nullptr;
    objv::tk::Edit* edtReajuste = nullptr; // optional uplift of the copied values (uplift.cpp)

    // Queries, data sources, record sets.
    objv::host::TADOIBQuery* qryFilialOrigem = nullptr;
    objv::host::TADOIBQuery* qryLojaOrigem = nullptr;
    objv::host::TADOIBQuery* qryFilialDestino = nullptr;
    objv::host::TADOIBQuery* qryLojaDestino = nullptr;
    objv::tk::DataSource* dtsFilialOrigem = nullptr;
    objv::tk::DataSource* dtsLojaOrigem = nullptr;
    objv::tk::DataSource* dtsFilialDestino = nullptr;
    objv::tk::DataSource* dtsLojaDestino = nullptr;
    objv::tk::RecordSet* cdsTestaObjt = nullptr;
    objv::tk::RecordSet* cdsMetaVndLoja = nullptr;

    // Frame (frame.cpp).
    void FormCreate() override;
    void FormActivate() override;
    void FormClose() override;

    // Origin (origin.cpp).
    void btpFilialOrigemBeforePesq();
    void btpFilialOrigemAfterPesq();
    void btpLojaBeforePesq();
    void btpLojaAfterPesq();
    void medFilialOrigemChange();
    void medLojaOrigemChange();
    void medFilialOrigemExit();
    void medLojaOrigemExit();
    void grbOrigemExit();
    void Vd_CdFilialOrigem(bool flag);
    void Vd_CdLojaOrigem(bool flag);

    // Destination (destination.cpp).
    void rdbFilialTodosClick();
    void rdbFilialListaClick();
    void rdbLojaTodosClick();
    void rdbLojaListaClick();
    void btpFilialDestinoClick();
    void btpLojaDestinoClick();
    void grbFilialExit();
    void grbLojaExit();
    void Vd_CdFilialDestino(bool flag);
    void Vd_CdLojaDestino(bool flag);

    // Periods (periods.cpp).
    void depPerOrigemInicialExit();
    void depPerOrigemFinalExit();
    void depPerDestinoInicialExit();
    void depPerDestinoFinalExit();
    void grbPerDestinoExit();
    void ConferePeriodoOrigem();
    void ConferePeriodoDest();
    void ConsistePeriodos();

    // Uplift (uplift.cpp): none when empty.
    void Vd_Reajuste(bool flag);
    std::optional<double> Reajuste() const;

    // Transfer (transfer.cpp).
    void sbtConfirmaClick() override;
    void LimpaTela();

    // Undoing this screen's last transfer (undo.cpp): the routine menu's item, and the batch the
    // server kept for it ("" when there is none to undo).
    objv::tk::MenuItem* mnuDesfazer = nullptr;
    void mnuDesfazerClick();
    void remember_batch(const objv::wire::DataPacket& transfer_answer);
    std::string last_batch;
    long long last_batch_rows = 0;

private:
    // Each concern builds its own controls and binds its own handlers.
    void build_frame();                          // frame.cpp
    void build_origin();                         // origin.cpp
    void build_destination();                    // destination.cpp
    void build_periods();                        // periods.cpp
    void build_uplift();                         // uplift.cpp
    void build_undo();                           // undo.cpp
    std::unique_ptr<DestinationChoice> destino_; // builds and checks the destination controls
    // Shows the text stored under the key as an error and ends the operation (frame.cpp).
    [[noreturn]] void abort_with(const char* key) const;
    // While a failed branch check takes the person to the branch field: the store cannot be
    // judged before the branch is given, so leaving the store field checks nothing then.
    bool to_branch_for_check_ = false;
};

// Module variables of the unit. frmObjtVndAutomatico is exported undecorated by the module;
// the others are the unit's own.
extern "C" {
extern TfrmObjtVndAutomatico* frmObjtVndAutomatico;
}
extern bool boIdCriadoAutomatico;
extern bool boPrimeiraAtivacao;
extern std::string stFiliaisDestino;
extern std::string stLojasDestino;

void CriaObjtVndAutomatico();

void Cli_vnd06802_Initialization();
void Cli_vnd06802_Finalization();
