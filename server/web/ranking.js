// A branch's stores (or all of the user's), worst attainment first, in the colour bands; a
// click opens the store.
'use strict';

Painel.paginas.ranking = {
  async mostrar(filial, mes) {
    const todas = !filial || filial === 'todas';
    const d = await Painel.ler('/painel/api/ranking', { filial: todas ? '' : filial, mes });
    const escolha = document.getElementById('ranking-filial');
    escolha.replaceChildren();
    if (Painel.sessao.filiais.length > 1) escolha.appendChild(new Option('Todas as filiais', 'todas'));
    for (const f of Painel.sessao.filiais) escolha.appendChild(new Option(f.codigo + ' — ' + f.nome, f.codigo));
    escolha.value = todas ? 'todas' : filial;
    escolha.hidden = Painel.sessao.filiais.length < 2;
    const nome = todas ? 'Todas as filiais'
      : 'Filial ' + filial + ((Painel.sessao.filiais.find((f) => f.codigo === filial) || {}).nome
        ? ' — ' + Painel.sessao.filiais.find((f) => f.codigo === filial).nome : '');
    Painel.texto('ranking-titulo', nome + ' · ' + Painel.mesExtenso(d.mes));
    const corpo = document.querySelector('#ranking tbody');
    corpo.replaceChildren();
    for (const l of d.lojas) {
      const linha = corpo.insertRow();
      linha.dataset.filial = l.filial;
      linha.dataset.loja = l.loja;
      Painel.preencher(linha, (todas ? l.filial + ' · ' : '') + l.loja + (l.nome ? ' — ' + l.nome : ''), l);
      linha.addEventListener('click', () => {
        window.location.hash = '#/loja/' + l.filial + '/' + l.loja + '/' + d.mes;
      });
    }
    const rodape = document.querySelector('#ranking tfoot');
    rodape.replaceChildren();
    Painel.preencher(rodape.insertRow(), 'Total (' + d.total.lojas + (d.total.lojas === 1 ? ' loja)' : ' lojas)'), d.total);
    Painel.mostrarTela('tela-ranking');
  },
};

Painel.preencher = function (linha, nome, m) {
  const celula = (texto, classe) => {
    const c = linha.insertCell();
    c.className = classe;
    c.textContent = texto;
    return c;
  };
  celula(nome, '');
  // Attainment first: on a phone it is what shows without scrolling.
  Painel.faixa(celula(Painel.percentual(m.atingimento), 'n atingimento'), m.faixa);
  celula(Painel.numero(m.real_ate), 'n');
  celula(Painel.numero(m.meta_ate), 'n');
  celula(Painel.numero(m.meta), 'n opcional');
  celula(Painel.numero(m.projecao), 'n opcional');
};
