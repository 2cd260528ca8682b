// The screens the sales-target screen opens, by the creating routine of each one's unit.
//
// Each routine shows its unit's screen, creating it the first time (a single instance). They are
// declared here, below every screen folder, so that a screen that opens another needs none of
// the other's header; the units define them and the module file links them together.
#pragma once

// Unit Cli_vnd06802: the transfer screen.
void CriaObjtVndAutomatico();
// Unit Cli_vnd06803: the planning screen.
void CriaPlanObjtVenda();
// Unit Cli_vnd06804: the tracking screen ("Acompanhamento de Objetivos de Venda").
void CriaAcompObjtVenda();
// Unit Cli_vnd06805: the sheet screen.
void CriaPlanilhaObjtVenda();
// Unit Cli_vnd06806: the batch list ("Lotes").
void CriaLoteObjtVenda();
// Unit Cli_vnd06807: the approval screen ("Aprovação de Objetivos").
void CriaAprovObjtVenda();
