// The panel's pages by address: "#/ranking/FILIAL/AAAA-MM", "#/loja/FILIAL/LOJA/AAAA-MM"; the
// month chooser and "Sair". Any call whose session has ended brings the sign-in back.
'use strict';

Painel.mesAtual = function () {
  const partes = window.location.hash.split('/');
  const ultimo = partes[partes.length - 1];
  return /^\d{4}-\d\d$/.test(ultimo) ? ultimo : Painel.sessao.hoje.slice(0, 7);
};

Painel.paginaInicial = function () {
  const f = Painel.sessao.filiais;
  return '#/ranking/' + (f.length === 1 ? f[0].codigo : 'todas') + '/' + Painel.sessao.hoje.slice(0, 7);
};

Painel.tratarErro = function (e) {
  if (e instanceof SessaoEncerrada) Painel.paginas.entrar.mostrar(e.message);
  else Painel.mensagem(e.message);
};

Painel.mostrarEndereco = async function () {
  if (!Painel.sessao) return;
  const partes = window.location.hash.replace(/^#\/?/, '').split('/');
  Painel.mensagem('');
  try {
    if (partes[0] === 'loja' && partes.length >= 3) {
      await Painel.paginas.loja.mostrar(partes[1], partes[2], partes[3]);
    } else if (partes[0] === 'ranking' && partes.length >= 2) {
      await Painel.paginas.ranking.mostrar(partes[1], partes[2]);
    } else {
      window.location.hash = Painel.paginaInicial();
      return;
    }
    await Painel.preencherMeses(partes[0] === 'loja' ? partes[1] : partes[1]);
  } catch (e) {
    Painel.tratarErro(e);
  }
};

Painel.preencherMeses = async function (filial) {
  const d = await Painel.ler('/painel/api/meses', { filial: filial === 'todas' ? '' : filial });
  const escolha = document.getElementById('mes');
  escolha.replaceChildren(...d.meses.map((m) => new Option(Painel.mesExtenso(m), m)));
  escolha.value = Painel.mesAtual();
};

Painel.iniciar = async function () {
  try {
    Painel.sessao = await Painel.ler('/painel/api/sessao');
  } catch (e) {
    Painel.paginas.entrar.mostrar(e instanceof SessaoEncerrada ? '' : e.message);
    return;
  }
  Painel.texto('usuario', Painel.sessao.usuario);
  if (!window.location.hash || window.location.hash === '#/') window.location.hash = Painel.paginaInicial();
  else await Painel.mostrarEndereco();
};

document.addEventListener('DOMContentLoaded', () => {
  window.addEventListener('hashchange', Painel.mostrarEndereco);
  document.getElementById('mes').addEventListener('change', (evento) => {
    const partes = window.location.hash.replace(/^#\/?/, '').split('/');
    const fixas = partes[0] === 'loja' ? 3 : 2;
    window.location.hash = '#/' + partes.slice(0, fixas).join('/') + '/' + evento.target.value;
  });
  document.getElementById('ranking-filial').addEventListener('change', (evento) => {
    window.location.hash = '#/ranking/' + evento.target.value + '/' + Painel.mesAtual();
  });
  document.getElementById('sair').addEventListener('click', async () => {
    try {
      await Painel.enviar('/painel/sair', {});
    } catch (e) { /* the session ends on the server either way once it idles out */ }
    window.location.hash = '';
    Painel.paginas.entrar.mostrar('');
  });
  Painel.iniciar();
});
