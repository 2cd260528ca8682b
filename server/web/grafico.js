// The chart of a store's month: each day's target as a light bar, what was sold as a dark one
// beside it. Drawn as SVG, sized by its viewBox, so it fits a phone and a desktop alike.
'use strict';

Painel.grafico = function (recipiente, dias) {
  Painel.grafico.ultimo = { recipiente, dias };
  recipiente.replaceChildren();
  const ns = 'http://www.w3.org/2000/svg';
  // Drawn at the size it shows, so that its labels read the same on a phone and a desktop.
  const largura = Math.max(300, recipiente.clientWidth - 12);
  const altura = Math.round(Math.min(300, Math.max(200, largura * 0.45)));
  const esquerda = 52, baixo = 24, topo = 22;
  const maior = Math.max(1, ...dias.map((d) => Math.max(d.meta || 0, d.real || 0)));
  const passo = (largura - esquerda - 4) / dias.length;
  const y = (v) => topo + (altura - topo - baixo) * (1 - v / maior);
  const novo = (nome, atributos, texto) => {
    const e = document.createElementNS(ns, nome);
    for (const [a, v] of Object.entries(atributos)) e.setAttribute(a, v);
    if (texto !== undefined) e.textContent = texto;
    return e;
  };
  const svg = novo('svg', { viewBox: '0 0 ' + largura + ' ' + altura, role: 'img',
    'aria-label': 'Meta e realizado por dia' });
  for (const fracao of [0, 0.5, 1]) {
    svg.appendChild(novo('line', { class: 'eixo', x1: esquerda, x2: largura, y1: y(maior * fracao), y2: y(maior * fracao) }));
    svg.appendChild(novo('text', { class: 'rotulo', x: esquerda - 4, y: y(maior * fracao) + 3, 'text-anchor': 'end' },
      Painel.numero(maior * fracao).replace(/,\d\d$/, '')));
  }
  dias.forEach((d, i) => {
    const x = esquerda + i * passo;
    const barra = Math.max(1, passo / 2 - 1);
    if (d.meta) svg.appendChild(novo('rect', { class: 'barra-meta', x: x + 1, y: y(d.meta), width: barra, height: y(0) - y(d.meta) }));
    if (d.real) svg.appendChild(novo('rect', { class: 'barra-real', x: x + 1 + barra, y: y(d.real), width: barra, height: y(0) - y(d.real) }));
    const dia = Number(d.data.slice(8, 10));
    if (dia === 1 || dia % (passo < 14 ? 5 : 2) === 0)
      svg.appendChild(novo('text', { class: 'rotulo', x: x + passo / 2, y: altura - 8, 'text-anchor': 'middle' }, String(dia)));
  });
  svg.appendChild(novo('rect', { class: 'legenda-meta', x: esquerda, y: 4, width: 12, height: 10 }));
  svg.appendChild(novo('text', { class: 'rotulo', x: esquerda + 16, y: 13 }, 'Meta'));
  svg.appendChild(novo('rect', { class: 'legenda-real', x: esquerda + 64, y: 4, width: 12, height: 10 }));
  svg.appendChild(novo('text', { class: 'rotulo', x: esquerda + 80, y: 13 }, 'Realizado'));
  recipiente.replaceChildren(svg);
};

// A new width (a phone turned, a window resized) redraws the chart at it.
window.addEventListener('resize', () => {
  const u = Painel.grafico.ultimo;
  if (u && u.recipiente.offsetParent !== null) Painel.grafico(u.recipiente, u.dias);
});
