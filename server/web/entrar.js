// The sign-in page: the shells' users and passwords; the session comes back as a cookie the
// page never reads.
'use strict';

Painel.paginas.entrar = {
  mostrar(mensagem) {
    Painel.sessao = null;
    Painel.mostrarTela('tela-entrar');
    Painel.texto('entrar-mensagem', mensagem || '');
    document.getElementById('entrar-senha').value = '';
    document.getElementById('entrar-usuario').focus();
  },
};

document.addEventListener('DOMContentLoaded', () => {
  document.getElementById('form-entrar').addEventListener('submit', async (evento) => {
    evento.preventDefault();
    Painel.texto('entrar-mensagem', '');
    try {
      await Painel.enviar('/painel/entrar', {
        usuario: document.getElementById('entrar-usuario').value,
        senha: document.getElementById('entrar-senha').value,
      });
      document.getElementById('entrar-senha').value = '';
      await Painel.iniciar();
    } catch (e) {
      Painel.texto('entrar-mensagem', e.message);
    }
  });
});
