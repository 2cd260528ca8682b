// What every page of the panel shares: calls to the API, the pt-BR forms of numbers and dates,
// and which screen shows.
'use strict';

const Painel = {
  sessao: null, // the reply of /painel/api/sessao once signed in
  paginas: {},  // the pages by name, each with mostrar(argumentos)
};

// A call whose session is gone: the page goes back to sign-in with the server's message.
class SessaoEncerrada extends Error {}

Painel.mensagemDe = async function (resposta) {
  try {
    const corpo = await resposta.json();
    if (corpo && corpo.error && corpo.error.message) return corpo.error.message;
  } catch (e) { /* not JSON: the status says enough */ }
  return 'Falha na chamada ao servidor (' + resposta.status + ').';
};

Painel.ler = async function (caminho, parametros) {
  const url = new URL(caminho, window.location.origin);
  for (const [nome, valor] of Object.entries(parametros || {}))
    if (valor !== undefined && valor !== null && valor !== '') url.searchParams.set(nome, valor);
  const resposta = await fetch(url, { credentials: 'same-origin', cache: 'no-store' });
  if (resposta.status === 401) throw new SessaoEncerrada(await Painel.mensagemDe(resposta));
  if (!resposta.ok) throw new Error(await Painel.mensagemDe(resposta));
  return resposta.json();
};

Painel.enviar = async function (caminho, corpo) {
  const resposta = await fetch(caminho, {
    method: 'POST', credentials: 'same-origin', cache: 'no-store',
    headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(corpo),
  });
  if (!resposta.ok) throw new Error(await Painel.mensagemDe(resposta));
  return resposta.json();
};

const numeroBr = new Intl.NumberFormat('pt-BR', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const percentualBr = new Intl.NumberFormat('pt-BR', { minimumFractionDigits: 1, maximumFractionDigits: 1 });
const nomesDosMeses = ['janeiro', 'fevereiro', 'março', 'abril', 'maio', 'junho', 'julho', 'agosto',
  'setembro', 'outubro', 'novembro', 'dezembro'];

Painel.numero = (v) => (v === null || v === undefined ? '—' : numeroBr.format(v));
Painel.percentual = (f) => (f === null || f === undefined ? '—' : percentualBr.format(f * 100) + ' %');
// "2026-03-15" -> "15/03/2026", read as a calendar day (no time zone can move it).
Painel.data = (iso) => iso.slice(8, 10) + '/' + iso.slice(5, 7) + '/' + iso.slice(0, 4);
Painel.diaMes = (iso) => iso.slice(8, 10) + '/' + iso.slice(5, 7);
// "2026-03" -> "março de 2026"
Painel.mesExtenso = (mes) => nomesDosMeses[Number(mes.slice(5, 7)) - 1] + ' de ' + mes.slice(0, 4);

Painel.texto = function (id, texto) {
  document.getElementById(id).textContent = texto;
};

Painel.mostrarTela = function (id) {
  for (const tela of document.querySelectorAll('main > section'))
    tela.hidden = tela.id !== id;
  document.getElementById('topo').hidden = id === 'tela-entrar';
};

Painel.mensagem = function (texto) {
  const p = document.getElementById('mensagem');
  p.textContent = texto || '';
  p.hidden = !texto;
};

Painel.faixa = function (elemento, faixa) {
  for (const c of ['sem', 'abaixo_90', 'abaixo_100', 'atingida']) elemento.classList.remove('faixa-' + c);
  elemento.classList.add('faixa-' + faixa);
};
