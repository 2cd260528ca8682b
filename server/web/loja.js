// A store's day: today's target, yesterday's target and actual, the month so far and the
// chart of the month's days.
'use strict';

Painel.paginas.loja = {
  async mostrar(filial, loja, mes) {
    const d = await Painel.ler('/painel/api/loja', { filial, loja, mes });
    Painel.texto('loja-titulo', 'Loja ' + d.loja + (d.nome ? ' — ' + d.nome : '') + ' · filial ' + d.filial);
    document.getElementById('loja-voltar').href = '#/ranking/' + d.filial + '/' + d.mes;
    Painel.texto('hoje-data', Painel.data(d.hoje.data));
    Painel.texto('meta-hoje', Painel.numero(d.hoje.meta));
    Painel.texto('ontem-data', Painel.data(d.ontem.data));
    Painel.texto('ontem-meta', Painel.numero(d.ontem.meta));
    Painel.texto('ontem-real', Painel.numero(d.ontem.real));
    const a = d.acumulado;
    Painel.texto('mes-titulo', Painel.mesExtenso(d.mes) +
      (a.ate_dia > 0 ? ' até ' + Painel.diaMes(d.dias[a.ate_dia - 1].data) : ' (sem vendas ainda)'));
    Painel.texto('mes-meta', Painel.numero(a.meta));
    Painel.texto('mes-meta-ate', Painel.numero(a.meta_ate));
    Painel.texto('mes-real', Painel.numero(a.real_ate));
    const atingimento = document.getElementById('mes-atingimento');
    atingimento.textContent = Painel.percentual(a.atingimento);
    Painel.faixa(atingimento, a.faixa);
    Painel.texto('mes-projecao', Painel.numero(a.projecao) +
      (a.atingimento_projetado === null ? '' : ' (' + Painel.percentual(a.atingimento_projetado) + ')'));
    Painel.texto('mes-necessario', a.necessario_dia === null ? '—'
      : Painel.numero(a.necessario_dia) + ' em ' + a.dias_restantes + (a.dias_restantes === 1 ? ' dia' : ' dias'));
    Painel.mostrarTela('tela-loja'); // before the chart, which is drawn at the width it shows
    Painel.grafico(document.getElementById('grafico'), d.dias);
  },
};
