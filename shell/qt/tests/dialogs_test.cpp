// The person's dialogs of the desktop: the lookup with its type-ahead filter, the multiple
// choice with all and none, questions, the wait indicator and the screen's help.
#include "renderer_fixture.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/person.hpp"
#include "objv/shell/qt/lookup_dialogs.hpp"
#include "objv/toolkit/toolkit.hpp"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

#include <fmt/format.h>

namespace objv::shell::qt::testing {
namespace {

using wire::FieldType;

// Branches "0001".."0040" named after their number, the code labelled "Código".
class DialogsTest : public RendererTest {
protected:
    // Code, name and position share one number: row 5 holds "0005" and "Filial número 5". The
    // tests lean on this when they compare a position with a code. The source gets the set here
    // because the lookup and the multiple choice are given only the source.
    void SetUp() override {
        RendererTest::SetUp();
        set.add_field("CDFILIAL", FieldType::String, 4).set_display_label("Código");
        set.add_field("NMFILIAL", FieldType::String, 30).set_display_label("Nome");
        wire::DataPacket p;
        p.fields = {{"CDFILIAL", FieldType::String, 4}, {"NMFILIAL", FieldType::String, 30}};
        for (int i = 1; i <= 40; ++i)
            p.rows.push_back({fmt::format("{:04}", i), fmt::format("Filial número {}", i)});
        set.load(p);
        source.set_record_set(&set);
    }
    // The set is declared before the source that points to it, so on destruction the source goes
    // first and never outlives its rows.
    tk::RecordSet set{"qryFilial"};
    tk::DataSource source{"dtsFilial"};
};

// The driver runs while choose_row has its dialog open, so it can type, count the rows left and
// press Enter. The expectations after the call then compare what it noted with the record set.
TEST_F(DialogsTest, LookupFiltersAsThePersonTypesAndMakesTheChoiceCurrent) {
    struct Case {
        const char* typed;
        int rows_left;
        const char* chosen;
    };
    // A null choice means that no row is left and choose_row must return false. "numero 4" leaves
    // two rows and not more because the digit must follow the space: "Filial número 14" does not
    // contain it.
    const Case cases[] = {
        {"", 40, "0001"},         {"003", 11, "0003"}, // anywhere in a cell: 0003 and 0030..0039
        {"NÚMERO 4", 2, "0004"}, // case-insensitive: "número 4" and "número 40"
        {"numero 4", 2, "0004"}, // and accent-insensitive, either way round
        {"NUMERO 40", 1, "0040"}, {"zzz", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The previous case left its own choice current. Without going back, the second case that
        // expects "0004" would pass even if the lookup moved nothing.
        set.first();
        // No row count can be -1, so a driver that never ran fails every case, even "zzz", which
        // expects 0.
        int shown = -1;
        person.set_dialog_driver([&](const ShownDialog& s) {
            auto* d = static_cast<LookupDialog*>(s.dialog);
            EXPECT_EQ(s.kind, DialogKind::Lookup);
            EXPECT_EQ(d->windowTitle(), "Filial");
            EXPECT_EQ(d->table()->model()->headerData(0, Qt::Horizontal).toString(), "Código");
            QTest::keyClicks(d->filter_edit(), QString::fromUtf8(c.typed));
            shown = d->shown_rows();
            QTest::keyClick(d->filter_edit(), Qt::Key_Return);
            // Enter closes the dialog when it takes a row, so a dialog still visible here took
            // none and has to be rejected for choose_row to return.
            if (d->isVisible()) // nothing left to choose: the person gives up
                d->reject();
        });
        host::LookupRequest request{&source, "Filial", ""};
        const bool chosen = host::person().choose_row(request);
        EXPECT_EQ(chosen, c.chosen != nullptr);
        EXPECT_EQ(shown, c.rows_left);
        if (c.chosen) {
            EXPECT_EQ(set.field("CDFILIAL").as_string(), c.chosen);
        }
    }
}

// All forty codes begin with "00", so the filter keeps every row and the first is the starting
// point. Two presses of Down, sent to the filter field and not to the table, lead to the third
// row, and positions count from 1.
TEST_F(DialogsTest, LookupMovesThroughTheRowsFromTheFilterField) {
    person.set_dialog_driver([](const ShownDialog& s) {
        auto* d = static_cast<LookupDialog*>(s.dialog);
        QTest::keyClicks(d->filter_edit(), "00");
        QTest::keyClick(d->filter_edit(), Qt::Key_Down);
        QTest::keyClick(d->filter_edit(), Qt::Key_Down);
        QTest::keyClick(d->filter_edit(), Qt::Key_Return);
    });
    host::LookupRequest request{&source, "Filial", ""};
    ASSERT_TRUE(host::person().choose_row(request));
    EXPECT_EQ(set.recno(), 3);
}

TEST_F(DialogsTest, CancelledLookupLeavesTheCurrentRow) {
    // A row other than the first, so that a lookup which jumps back to the start on cancel would
    // be noticed.
    set.move_to(5);
    dialogs->cancel_lookup();
    host::LookupRequest request{&source, "Filial", ""};
    EXPECT_FALSE(host::person().choose_row(request));
    EXPECT_EQ(set.recno(), 5);
}

// The list is both input and result: its keys, parted by semicolons, are checked when the dialog
// opens, and OK writes the checked keys back. Each step here starts from the list the step before
// it left.
TEST_F(DialogsTest, ChoiceListStartsFromTheChosenKeysAndOffersAllAndNone) {
    std::string list = "0002;0005";
    dialogs->choose_keys([](ChoiceDialog& d) {
        EXPECT_EQ(d.chosen_keys(), (std::vector<std::string>{"0002", "0005"}));
        // Rows count from 0 here, so row 9 is the branch "0010".
        d.set_checked(9, true);
    });
    ASSERT_TRUE(host::PesquisaLista(source, "CDFILIAL", "Filial", list));
    EXPECT_EQ(list, "0002;0005;0010");

    dialogs->choose_keys([](ChoiceDialog& d) { d.all_button()->click(); });
    ASSERT_TRUE(host::PesquisaLista(source, "CDFILIAL", "Filial", list));
    // Forty keys have 39 separators between them, with none at the end.
    EXPECT_EQ(std::count(list.begin(), list.end(), ';'), 39);

    dialogs->choose_keys([](ChoiceDialog& d) {
        // The dialog opens with all forty rows checked from the step before, so they are cleared
        // first and the click alone decides the result.
        d.none_button()->click();
        // The click lands on the name, in column 1, to show that a row can be checked away from
        // its first cell. visualRect gives viewport coordinates, so the click goes to the
        // viewport.
        QTest::mouseClick(d.table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          d.table()->visualRect(d.table()->model()->index(3, 1)).center());
    });
    ASSERT_TRUE(host::PesquisaLista(source, "CDFILIAL", "Filial", list));
    EXPECT_EQ(list, "0004");

    // Cancelling keeps the list as it was.
    person.set_dialog_driver([](const ShownDialog& s) { s.dialog->reject(); });
    EXPECT_FALSE(host::PesquisaLista(source, "CDFILIAL", "Filial", list));
    EXPECT_EQ(list, "0004");
}

// The shown order differs from the loaded order, so a choice must be traced back to its own
// record. Shown row 3, counted from 0, is store 10, while the fourth loaded record is store 12.
TEST_F(DialogsTest, StoreCodesOfDigitsAreListedAsNumbersAndChosenAsShown) {
    // As a text-ordered query gives them: 1, 10, 11, 12, 2, 3.
    tk::RecordSet stores("qryLoja");
    stores.add_field("CDLOJA", FieldType::String, 10).set_display_label("Código");
    stores.add_field("NMLOJA", FieldType::String, 30).set_display_label("Nome");
    wire::DataPacket p;
    p.fields = {{"CDLOJA", FieldType::String, 10}, {"NMLOJA", FieldType::String, 30}};
    for (const char* code : {"1", "10", "11", "12", "2", "3"})
        p.rows.push_back({std::string(code), std::string("Loja ") + code});
    stores.load(p);
    tk::DataSource store_source("dtsLoja");
    store_source.set_record_set(&stores);
    const std::vector<std::string> numeric = {"1", "2", "3", "10", "11", "12"};

    std::vector<std::string> listed;
    auto read_list = [&](QTableView* table) {
        // Both dialogs read into the same vector, so it is emptied first, or the second reading
        // would be added to the first.
        listed.clear();
        for (int r = 0; r < table->model()->rowCount(); ++r)
            listed.push_back(table->model()->index(r, 0).data().toString().toStdString());
    };
    // The lookup: the fourth row shown is store 10, and choosing it makes it current.
    person.set_dialog_driver([&](const ShownDialog& s) {
        auto* d = static_cast<LookupDialog*>(s.dialog);
        read_list(d->table());
        // The codes have two digits at most, so a column fitted to its cells alone would cut the
        // heading.
        EXPECT_GE(d->table()->columnWidth(0),
                  d->table()->fontMetrics().horizontalAdvance("Código"));
        d->table()->setCurrentIndex(d->table()->model()->index(3, 0));
        QTest::keyClick(d->filter_edit(), Qt::Key_Return);
    });
    host::LookupRequest request{&store_source, "Loja", ""};
    ASSERT_TRUE(host::person().choose_row(request));
    EXPECT_EQ(listed, numeric);
    EXPECT_EQ(stores.field("CDLOJA").as_string(), "10");

    // The multiple choice: the same order, the checked rows give their own keys.
    std::string list = "2";
    person.set_dialog_driver([&](const ShownDialog& s) {
        auto* d = static_cast<ChoiceDialog*>(s.dialog);
        read_list(d->table());
        EXPECT_EQ(d->chosen_keys(), std::vector<std::string>{"2"});
        // Shown row 5 is store 12; the sixth loaded record is store 3. The result "2;12" also
        // follows the shown order, as the loaded order would give "12;2".
        d->set_checked(5, true);
        d->accept();
    });
    ASSERT_TRUE(host::PesquisaLista(store_source, "CDLOJA", "Loja", list));
    EXPECT_EQ(listed, numeric);
    EXPECT_EQ(list, "2;12");
}

TEST_F(DialogsTest, QuestionsAnswerYesOrNoAndMessagesShowTheirKind) {
    dialogs->answer_yes();
    EXPECT_TRUE(host::person().confirm("Confirma exclusão?", 0));
    dialogs->answer_no();
    EXPECT_FALSE(host::person().confirm("Confirma exclusão?", 0));
    host::person().show_message(host::MsgKind::Information, "Transferência terminada.");
    // The box is shown before the exception leaves the call, which is why it still counts as the
    // fourth dialog seen.
    EXPECT_THROW(host::MensErro("Filial não cadastrada."), tk::Abort);
    ASSERT_EQ(dialogs->seen().size(), 4u);
    EXPECT_EQ(dialogs->seen()[0].title, "Confirmação");
    EXPECT_EQ(dialogs->seen()[2].title, "Informação");
    EXPECT_EQ(dialogs->seen()[3].title, "Erro");
    EXPECT_EQ(dialogs->errors(), std::vector<std::string>{"Filial não cadastrada."});
}

// Both questions get the same key and the same help context, so only the call used can change
// which button Enter presses.
TEST_F(DialogsTest, EnterAnswersNoToAQuestionThatRemovesDataAndYesToOthers) {
    const struct {
        bool removal;
        bool enter_answers;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removal ? "removal" : "plain question");
        std::vector<QString> buttons;
        person.set_dialog_driver([&](const ShownDialog& s) {
            auto* box = static_cast<QMessageBox*>(s.dialog);
            for (QAbstractButton* b : box->buttons())
                buttons.push_back(b->text());
            QTest::keyClick(box, Qt::Key_Return);
        });
        const bool yes = c.removal ? host::person().confirm_removal("Confirma exclusão?", 13006800)
                                   : host::person().confirm("Deseja continuar?", 13006800);
        EXPECT_EQ(yes, c.enter_answers);
        // Sim and Não only: the help context is no detail of the question.
        EXPECT_EQ(buttons, (std::vector<QString>{"&Sim", "&Não"}));
    }
}

TEST_F(DialogsTest, QtsOwnTextsArePortuguese) {
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Cancelar");
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text(), "Fechar");
    QMessageBox details;
    // Detailed text makes Qt add a button that shows or hides it; its label is Qt's own, and one
    // button with the translated word is enough.
    details.setDetailedText("x");
    bool translated = false;
    for (QAbstractButton* b : details.buttons())
        translated |= b->text().contains("detalhes");
    EXPECT_TRUE(translated);
}

TEST_F(DialogsTest, WaitIndicatorShowsTheTextOfItsKindUntilHidden) {
    struct Case {
        int kind;
        const char* text;
    };
    const Case cases[] = {{0, "Conectando…"}, {1, "Gravando…"}, {6, "Carregando…"}};
    WaitIndicator& wait = person.wait_indicator();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        {
            // The indicator lives as long as this object: the inner block ends its life, so the
            // check after the block sees the indicator hidden.
            host::ShowAvi avi(c.kind);
            EXPECT_TRUE(wait.isVisible());
            EXPECT_EQ(wait.text().toStdString(), c.text);
            EXPECT_EQ(wait.parentWidget(), window.get());
        }
        EXPECT_FALSE(wait.isVisible());
    }
    // Hidden also when the call fails.
    try {
        // Unwinding destroys the object before the handler is entered, so a failed call hides the
        // indicator as a normal return does.
        host::ShowAvi avi(6);
        throw tk::Error("Servidor indisponível");
    } catch (const tk::Error&) {
    }
    EXPECT_FALSE(wait.isVisible());
}

TEST_F(DialogsTest, F1ShowsTheHelpOfTheActiveScreen) {
    tk::Form& f = show_form("frmHelp", [](tk::Form& form) {
        form.set_help_file("PdvHelp.hlp");
        form.set_help_context(13006800);
        form.add<tk::Edit>("edtCode").set_bounds({10, 10, 80, 21});
    });
    ASSERT_TRUE(f.set_focus(f.get<tk::Edit>("edtCode")));
    // Lets the pending focus change reach the widgets, since the key below goes to whichever
    // widget has the focus.
    QCoreApplication::processEvents();
    QTest::keyClick(focus(), Qt::Key_F1);
    ASSERT_EQ(dialogs->seen().size(), 1u);
    EXPECT_EQ(dialogs->seen()[0].kind, DialogKind::Help);
    // The page shipped for the context, in a window of its own.
    EXPECT_EQ(dialogs->seen()[0].text, "Objetivo de Vendas (VND06800)");
    EXPECT_EQ(dialogs->seen()[0].title, "Ajuda — Objetivo de Vendas (VND06800)");
}

} // namespace
} // namespace objv::shell::qt::testing
