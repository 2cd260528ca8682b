// The screens' help: every screen the module opens, through every command of the screens' menus,
// has a page for the help context it sets, and the pages of the routine screens speak of their
// fields, commands and messages.
#include "desktop_fixture.hpp"

#include "objv/host/help_pages.hpp"
#include "objv/shell/qt/person_actions.hpp"
#include "objv/toolkit/application.hpp"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace objv::shell::qt::testing {
namespace {

constexpr const char* kScreen = "TfrmObjtVenda";

// The leaf actions of a screen's menus, by the model's item name.
void collect_actions(QMenu* menu, std::vector<QPointer<QAction>>& out) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            collect_actions(a->menu(), out);
        else
            out.emplace_back(a);
    }
}

void close_all_but(tk::Form* keep) {
    for (tk::Form* f : tk::app().forms())
        if (f != keep && tk::app().owns(f))
            PersonActions::run([f] { f->close(); });
    Desktop::settle();
}

TEST(HelpPages, EveryScreenTheMenusOpenHasAPageForItsContext) {
    Desktop desktop;
    desktop.open();
    tk::Form* main = desktop.form(kScreen);
    ASSERT_NE(main, nullptr);
    // The help context of each screen seen, by class name.
    std::map<std::string, int> contexts{{main->class_name(), main->help_context()}};
    std::vector<QPointer<QAction>> actions;
    for (QMenu* m : desktop.view(kScreen)->menus())
        collect_actions(m, actions);
    ASSERT_FALSE(actions.empty());
    for (const QPointer<QAction>& a : actions) {
        if (!a || !a->isEnabled())
            continue;
        SCOPED_TRACE(a->text().toStdString());
        // Questions are refused and messages closed: only what opens is looked at.
        a->trigger();
        Desktop::settle();
        for (tk::Form* f : tk::app().forms())
            contexts.emplace(f->class_name(), f->help_context());
        close_all_but(main);
        if (!desktop.form(kScreen))
            break;
    }
    // The sales-target screen opens the transfer, the planning and the report screens.
    EXPECT_GE(contexts.size(), 4u);
    for (const auto& [screen, context] : contexts) {
        SCOPED_TRACE(screen);
        EXPECT_NE(context, 0) << "the screen sets no help context";
        const auto page = host::find_help_page(context);
        ASSERT_TRUE(page.has_value()) << "no help/" << context << ".html";
        EXPECT_NE(page->html.find("Para que serve"), std::string::npos);
    }
}

TEST(HelpPages, PagesSpeakOfTheScreensFieldsCommandsAndMessages) {
    const struct {
        int context;
        std::vector<std::string> mentions;
    } pages[] = {
        {13006800,
         {"Filial deve ser informada.", "Dia já cadastrado.", "Confirma exclusão?", "Ctrl+T",
          "F1"}},
        {13006802,
         {"Período origem e período destino devem ter o mesmo número de dias.", "Ctrl+Enter",
          "Não existem dados para origem informada.", "Reajuste (%)",
          "Reajuste deve estar entre -99,99 e 1000 %.", "Desfazer Última Transferência",
          "Nenhuma transferência desta tela para desfazer.", "Alt+↓"}},
        {13006803,
         {"Total por loja", "Dias fechados", "Desfazer Último Planejamento",
          "Deseja gravar o planejamento?", "Anos atrás deve ser um número de 1 a 10.",
          "Ctrl+Enter"}},
        {13006801,
         {"Todas as lojas da filial", "Resumo por loja", "O período não pode passar de 12 meses.",
          "Não há objetivos de venda no período informado.", "Ctrl+Enter", "Esc"}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.context);
        const auto page = host::find_help_page(p.context);
        ASSERT_TRUE(page.has_value());
        EXPECT_FALSE(page->title.empty());
        for (const auto& m : p.mentions)
            EXPECT_NE(page->html.find(m), std::string::npos) << m;
    }
    EXPECT_FALSE(host::find_help_page(99).has_value());
}

} // namespace
} // namespace objv::shell::qt::testing
