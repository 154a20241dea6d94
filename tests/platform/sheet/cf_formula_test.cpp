// Conditional-format formulas: the default highlight formula, a table of
// expressions, and formulas that cannot be read.
#include "platform/os/error.h"
#include "platform/sheet/cf_formula.h"
#include "platform/sheet/workbook.h"

#include <gtest/gtest.h>

namespace ros::xl {
namespace {

// These tests compile formulas with CfFormula against one small sheet and compare what evaluate
// and isTrue give at chosen cells. The fixture's sheet holds three named cells, a switch and the
// selected row and column, which the highlight formula below reads. Compiling fixes an anchor
// cell, and evaluating at another cell shifts the relative references by the distance between the
// two. Formulas that cannot be read must fail at compile with a RosError. An error met while
// evaluating gives Null instead.
const char* kHighlight =
    "=AND(行列ハイライト,OR(AND(ROW()=(行番号+9),COLUMN()<>(列番号+3)),AND(COLUMN()=(列番号+3),ROW()<>(行番号+9))))";

class CfFormulaTest : public ::testing::Test {
protected:
    CfFormulaTest() : book(app.addWorkbook(QStringLiteral("shift.xlsm"))), sheet(book.addSheet(QStringLiteral("人員配置表")))
    {
        // The names must exist before a test compiles the highlight formula, because an undefined
        // name is refused at compile.
        book.addName(QStringLiteral("行列ハイライト"), sheet.range(QStringLiteral("A1")));
        book.addName(QStringLiteral("行番号"), sheet.range(QStringLiteral("A2")));
        book.addName(QStringLiteral("列番号"), sheet.range(QStringLiteral("A3")));
        sheet.cells(1, 1).setValue(Value(true));
        sheet.cells(2, 1).setValue(Value(2));  // member row 2 -> sheet row 11
        sheet.cells(3, 1).setValue(Value(5));  // day 5 -> column H (8)
    }
    // Members are initialised in the order declared here, so app has to stay ahead of book, and
    // book ahead of sheet, as each initialiser uses the one before it.
    Application app;
    Workbook& book;
    Worksheet& sheet;
};

TEST_F(CfFormulaTest, DefaultHighlightMarksRowAndColumnOfTheSelection)
{
    // With A2 = 2 and A3 = 5 the formula looks for row 2+9 = 11 and column 5+3 = 8. Each inner AND
    // also demands that the other coordinate differ, so (11, 8) fails both halves while (11, 4)
    // passes the first.
    auto f = CfFormula::compile(QString::fromUtf8(kHighlight), sheet, 10, 4);
    EXPECT_TRUE(f->isTrue(11, 4));    // the selected row
    EXPECT_TRUE(f->isTrue(11, 30));
    EXPECT_TRUE(f->isTrue(10, 8));    // the selected column
    EXPECT_TRUE(f->isTrue(40, 8));
    EXPECT_FALSE(f->isTrue(11, 8));   // the selected cell itself stays as it is
    EXPECT_FALSE(f->isTrue(12, 9));
    // The same compiled object is asked again, so the named cells must be read at evaluation and
    // not stored at compile.
    sheet.cells(1, 1).setValue(Value(false));  // the switch off
    EXPECT_FALSE(f->isTrue(11, 4));

    // applied as a condition: the display follows the selection cells
    sheet.cells(1, 1).setValue(Value(true));
    sheet.addFormatCondition(sheet.range(QStringLiteral("D10:AH45")), QString::fromUtf8(kHighlight), rgb(255, 255, 255),
                             rgb(0, 0, 128));
    EXPECT_EQ(sheet.displayStyle(11, 6).fill, rgb(0, 0, 128));
    EXPECT_EQ(sheet.displayStyle(12, 6).fill, kNone);
    // The highlighted row becomes 3+9 = 12 without the condition being added again.
    sheet.cells(2, 1).setValue(Value(3));
    EXPECT_EQ(sheet.displayStyle(12, 6).fill, rgb(0, 0, 128));
    EXPECT_EQ(sheet.displayStyle(12, 2).fill, kNone);  // outside the block
    // Naming D10 alone removes the condition from F12 as well, though it was added for the whole
    // block.
    sheet.deleteFormatConditions(sheet.range(QStringLiteral("D10")));
    EXPECT_EQ(sheet.displayStyle(12, 6).fill, kNone);
}

TEST_F(CfFormulaTest, ExpressionTable)
{
    sheet.cells(5, 2).setValue(Value(4));       // B5
    sheet.cells(6, 2).setValue(Value(6));       // B6
    sheet.cells(5, 3).setValue(Value("日勤"));  // C5
    // An expected Null stands for a formula that compiles but ends in an error, such as a division
    // by zero or text in a sum.
    struct Case {
        const char* formula;
        Value expected;
    } cases[] = {
        {"=1+2*3", Value(7.0)},
        {"=(1+2)*3", Value(9.0)},
        {"=2^3-1", Value(7.0)},
        {"=-2+5", Value(3.0)},
        {"=50%", Value(0.5)},
        {"=\"a\"&1", Value("a1")},
        {"=IF(1>2,\"x\",\"y\")", Value("y")},
        {"=IF(FALSE,1)", Value(false)},
        {"=NOT(TRUE)", Value(false)},
        {"=OR(0,1)", Value(true)},
        {"=AND(1,\"TRUE\")", Value(true)},
        {"=MOD(-3,5)", Value(2.0)},
        {"=ABS(-2)", Value(2.0)},
        {"=$B$5*2", Value(8.0)},
        {"=B5", Value(4)},  // relative: anchored at B5, evaluated at B5
        {"=C5=\"日勤\"", Value(true)},
        {"=C5=\"日\"", Value(false)},
        {"=ISBLANK(Z99)", Value(true)},
        {"=Z99=0", Value(true)},
        {"=\"b\">\"A\"", Value(true)},
        {"=1<\"a\"", Value(true)},
        {"=ROW(C7)+COLUMN($D$1)", Value(11.0)},
        {"=1/0", Value::null()},
        {"=C5+1", Value::null()},
        {"  = 1 <> 2 ", Value(true)},
    };
    // Anchor and evaluated cell are both B5, so relative references stay as written. MOD takes the
    // sign of the divisor: MOD(-3,5) is -3+5 = 2. ROW(C7)+COLUMN($D$1) is 7+4 = 11, from the
    // positions and not the contents.
    for (const Case& c : cases) {
        auto f = CfFormula::compile(QString::fromUtf8(c.formula), sheet, 5, 2);
        EXPECT_EQ(f->evaluate(5, 2), c.expected) << c.formula << " gave " << f->evaluate(5, 2).debugText().toStdString();
    }
    // a relative reference moves with the cell; an absolute one stays
    auto rel = CfFormula::compile(QStringLiteral("=B5+$B$5"), sheet, 5, 2);
    // One row down, B5 is read as B6 (6) while $B$5 stays 4, giving 10.
    EXPECT_EQ(rel->evaluate(6, 2), Value(10.0));
    // an error value makes the condition false
    EXPECT_FALSE(CfFormula::compile(QStringLiteral("=1/0"), sheet, 1, 1)->isTrue(1, 1));
}

TEST_F(CfFormulaTest, UnreadableFormulasRaise1004)
{
    for (const char* bad : {"", "=", "=AND(", "=1+", "=FOO(1)", "=未定義名+1", "=NOT(1,2)", "=ROW(1)", "=\"open",
                            "=1 2", "=(1", "=IF(1)", "=1#"}) {
        // The exception is caught by hand so that its number can be checked and the loop goes on
        // to the next formula.
        try {
            CfFormula::compile(QString::fromUtf8(bad), sheet, 1, 1);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const RosError& e) {
            EXPECT_EQ(e.number(), err::ApplicationDefined) << bad;
        }
    }
    EXPECT_THROW(sheet.addFormatCondition(sheet.range(QStringLiteral("D10")), QStringLiteral("=AND("), std::nullopt, rgb(1, 2, 3)),
                 RosError);
    // The refused formula must leave no condition behind on the sheet.
    EXPECT_TRUE(sheet.formatConditions().empty());
}

// A chain of operators is read and evaluated in a loop, whatever its
// length; brackets, functions and signs nest up to kMaxDepth and deeper
// input is refused with 1004 and a message, never a crash.
TEST_F(CfFormulaTest, DepthTable)
{
    const auto repeat = [](const char* part, int n) {
        QString s;
        for (int i = 0; i < n; ++i) s += QString::fromUtf8(part);
        return s;
    };
    // The leading 1 counts as a term, so the operator is repeated terms - 1 times: 60,000 terms of
    // "-1" give 1 - 59,999 = -59,998.
    const auto flat = [&](const char* op, int terms) { return QStringLiteral("=1") + repeat(op, terms - 1); };
    const auto parens = [&](int n) { return QStringLiteral("=") + repeat("(", n) + QStringLiteral("1") + repeat(")", n); };
    const auto minus = [&](int n) { return QStringLiteral("=") + repeat("-", n) + QStringLiteral("1"); };
    const auto nots = [&](int n) { return QStringLiteral("=") + repeat("NOT(", n) + QStringLiteral("TRUE") + repeat(")", n); };
    // The expected results at the bound rely on kMaxDepth being even: an odd count of minus signs
    // would give -1, of NOTs FALSE, and of nested "1-(" 0.
    const int bound = CfFormula::kMaxDepth;
    struct Case {
        const char* what;
        QString formula;
        Value expected;  // Null with refused: the formula is refused
        // Null alone cannot mark a refusal, because the long sum with 1/0 in it compiles and also
        // evaluates to Null.
        bool refused = false;
    } cases[] = {
        {"60,000-term sum", flat("+1", 60000), Value(60000.0)},
        {"60,000-term difference", flat("-1", 60000), Value(-59998.0)},
        {"60,000-term product", flat("*1", 60000), Value(1.0)},
        {"60,000-term power", flat("^1", 60000), Value(1.0)},
        {"20,000 comparisons", flat("=1", 20000), Value(false)},
        {"10,000 concatenations", QStringLiteral("=\"\"") + repeat("&\"a\"", 10000), Value(repeat("a", 10000))},
        {"10,000 percent signs", QStringLiteral("=1") + repeat("%", 10000), Value(0.0)},
        {"an error in a long sum", flat("+1", 30000) + QStringLiteral("+1/0") + repeat("+1", 30000), Value::null()},
        {"a long sum in deep brackets", QStringLiteral("=") + repeat("(", bound) + QStringLiteral("1") + repeat("+1", 9999) + repeat(")", bound),
         Value(10000.0)},
        {"brackets at the bound", parens(bound), Value(1.0)},
        {"brackets beyond the bound", parens(bound + 1), Value::null(), true},
        {"100,000 brackets", parens(100000), Value::null(), true},
        {"100,000 opening brackets", QStringLiteral("=") + repeat("(", 100000), Value::null(), true},
        {"signs at the bound", minus(bound), Value(1.0)},
        {"signs beyond the bound", minus(bound + 1), Value::null(), true},
        {"plus signs beyond the bound", QStringLiteral("=") + repeat("+", bound + 1) + QStringLiteral("1"), Value::null(), true},
        {"100,000 signs", minus(100000), Value::null(), true},
        {"functions at the bound", nots(bound), Value(true)},
        {"functions beyond the bound", nots(bound + 1), Value::null(), true},
        {"signs and brackets together beyond the bound", QStringLiteral("=") + repeat("-(", bound / 2 + 1) + QStringLiteral("1") + repeat(")", bound / 2 + 1),
         Value::null(), true},
        {"right-nested differences at the bound", QStringLiteral("=") + repeat("1-(", bound) + QStringLiteral("1") + repeat(")", bound),
         Value(1.0)},
    };
    // Chains run left to right: 1=1 is TRUE, TRUE=1 is FALSE, and FALSE it stays. Ten thousand
    // percent signs divide by 100 until the double underflows to 0. Each "-(" pair uses two
    // levels, so bound / 2 + 1 pairs go past the bound.
    for (const Case& c : cases) {
        // The trace names the case by its label, as the formula itself may run to many thousands
        // of characters.
        SCOPED_TRACE(c.what);
        if (!c.refused) {
            auto f = CfFormula::compile(c.formula, sheet, 1, 1);
            EXPECT_EQ(f->evaluate(1, 1), c.expected) << f->evaluate(1, 1).debugText().toStdString();
            continue;
        }
        try {
            CfFormula::compile(c.formula, sheet, 1, 1);
            ADD_FAILURE() << "accepted";
        } catch (const RosError& e) {
            EXPECT_EQ(e.number(), err::ApplicationDefined);
            // The text tells a depth refusal from other 1004 errors. The 100,000 opening brackets
            // are also unclosed, so the depth has to be what stops the reading.
            EXPECT_TRUE(e.description().contains(QStringLiteral("入れ子が深すぎます"))) << e.description().toStdString();
            // The message quotes the formula's start, not all of it.
            EXPECT_LT(e.description().size(), 400) << e.description().size();
        }
    }
}

}  // namespace
}  // namespace ros::xl
