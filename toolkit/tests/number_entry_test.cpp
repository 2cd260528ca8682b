/*
 * Checks how typed text becomes a number, first by calling the readers with an explicit form and
 * then through record set fields, which follow the process-wide form. One table holds the expected
 * reading of each text in both forms, so a change to either shows beside the other. The field test
 * changes the shared form, so it restores the earlier one when it ends.
 */
#include "objv/toolkit/errors.hpp"
#include "objv/toolkit/number_entry.hpp"
#include "objv/toolkit/record_set.hpp"

#include <gtest/gtest.h>

namespace {

using objv::tk::NumberForm;
using objv::tk::read_typed_number;

// Both forms side by side: where they agree (a comma is there) and where only the desktop's
// reads a dot as thousands. nullopt: refused.
TEST(NumberEntry, TypedTextsInEachForm) {
    struct Case {
        const char* text;
        std::optional<double> brazilian;
        std::optional<double> plain;
    };
    // Without a comma the dot decides: "30.000" is thirty thousand in one form and thirty in the
    // other. With a comma, dots before it group thousands in both, as in "1.234.567,25". The
    // Brazilian form also insists on full groups and on digits after the comma, so it refuses
    // "1.80" and "1,", which the plain one takes.
    const Case cases[] = {
        {"1.800", 1800.0, 1.8},
        {"1.800,00", 1800.0, 1800.0},
        {"1800", 1800.0, 1800.0},
        {"1800,5", 1800.5, 1800.5},
        {"1.725,50", 1725.5, 1725.5},
        {" 45.000,00 ", 45000.0, 45000.0},
        {"30.000", 30000.0, 30.0},
        {"1.234.567,25", 1234567.25, 1234567.25},
        {"-1.800", -1800.0, -1.8},
        {"+12", 12.0, 12.0},
        {",5", 0.5, 0.5},
        {"0", 0.0, 0.0},
        {"1700.5", std::nullopt, 1700.5},
        {"1.80", std::nullopt, 1.8},
        {"1.8000", std::nullopt, 1.8},
        {"1,2,3", std::nullopt, std::nullopt},
        {"1.2.3", std::nullopt, std::nullopt},
        {"1800.000", std::nullopt, 1800.0},
        {".800", std::nullopt, 0.8},
        {"1..800", std::nullopt, std::nullopt},
        {"1.800.", std::nullopt, std::nullopt},
        {"1,", std::nullopt, 1.0},
        {"1,5.0", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {"- 5", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto br = read_typed_number(c.text, NumberForm::Brazilian);
        EXPECT_EQ(br.value, c.brazilian);
        // In the Brazilian form each refusal in the table must come with an explanation, and an
        // accepted number with none.
        EXPECT_EQ(br.problem.empty(), c.brazilian.has_value());
        EXPECT_EQ(read_typed_number(c.text, NumberForm::Plain).value, c.plain);
    }
    // Blank text is the exception: no value, yet no explanation.
    EXPECT_FALSE(read_typed_number("  ", NumberForm::Brazilian).value);
    EXPECT_TRUE(read_typed_number("  ", NumberForm::Brazilian).problem.empty());
}

TEST(NumberEntry, WholeNumbersRefuseAFraction) {
    EXPECT_EQ(objv::tk::read_typed_integer("1.800", NumberForm::Brazilian), 1800);
    // Decimals that are all zero still make a whole number. In the plain form below, "1.800" is
    // refused instead of being cut to 1.
    EXPECT_EQ(objv::tk::read_typed_integer("1.800,00", NumberForm::Brazilian), 1800);
    EXPECT_EQ(objv::tk::read_typed_integer("1800,5", NumberForm::Brazilian), std::nullopt);
    EXPECT_EQ(objv::tk::read_typed_integer("1.80", NumberForm::Brazilian), std::nullopt);
    EXPECT_EQ(objv::tk::read_typed_integer("1800", NumberForm::Plain), 1800);
    EXPECT_EQ(objv::tk::read_typed_integer("1.800", NumberForm::Plain), std::nullopt);
}

// A field typed into reads the process's form, and a refusal keeps the value and says how to
// write the number.
TEST(NumberEntry, FieldsReadTheProcessForm) {
    objv::tk::RecordSet set("cds");
    set.add_field("VALOR", objv::wire::FieldType::Float);
    set.add_field("QTD", objv::wire::FieldType::Integer);
    set.open_empty();
    set.append();
    // Declared after the set and kept to the end of the test, so the earlier form also returns if
    // a field setter throws outside the try block.
    struct FormGuard {
        NumberForm before = objv::tk::set_typed_number_form(NumberForm::Brazilian);
        ~FormGuard() { objv::tk::set_typed_number_form(before); }
    } guard;
    set.field("VALOR").set_as_string("1.800");
    set.field("QTD").set_as_string("2.500");
    EXPECT_EQ(set.field("VALOR").as_float(), 1800.0);
    EXPECT_EQ(set.field("QTD").as_float(), 2500.0);
    try {
        set.field("VALOR").set_as_string("1.8000");
        // Reached only when the setter does not throw; it records the failure without stopping the
        // test.
        ADD_FAILURE() << "1.8000 was taken";
    } catch (const objv::tk::Error& e) {
        EXPECT_NE(std::string(e.what()).find("\"1.8000\" não é um número válido"),
                  std::string::npos)
            << e.what();
        // The message must also carry the hint on how to write the number, recognised here by its
        // example.
        EXPECT_NE(std::string(e.what()).find("1.725,50"), std::string::npos) << e.what();
    }
    // The refused text must leave the earlier 1800 in the field.
    EXPECT_EQ(set.field("VALOR").as_float(), 1800.0);
    // The same text now reads as 1.8, which shows that the field looks up the form at each write
    // and does not keep the one it first saw.
    objv::tk::set_typed_number_form(NumberForm::Plain);
    set.field("VALOR").set_as_string("1.800");
    EXPECT_EQ(set.field("VALOR").as_float(), 1.8);
}

} // namespace
