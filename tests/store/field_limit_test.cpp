// A box's limit taken from the schema: the declared text length, a memo's
// most for LONGTEXT, and no limit at all for a column that is not there or
// holds no text (the window that names it fails at once, not a planner's
// paste later).
#include "store/field_limit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ros::test {
namespace {

TEST(FieldLimit, TheSchemasTextLengthsAndNoneForWhatHoldsNoText)
{
    const struct {
        const char* table;
        const char* column;
        int chars;  // 0: refused
    } cases[] = {
        {"T_PrimeData", "説明", 255},
        {"T_PrimeData", "概要", 255},
        {"t_primedata", "説明", 255},  // names as the program compares them
        {"T_基本設定", "Excel_Highlight_Formula1", 100},
        {"T_基本設定", "事業所コード", 50},
        {"T_Work_予定休み数", "許容日数", 10},  // char(n)
        {"T_基本設定", "CustomQuery_1", kLongTextChars},
        {"T_PrimeData", "作成年", 0},  // a number
        {"T_PrimeData", "説明なし", 0},
        {"T_無い表", "説明", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const QString table = QString::fromUtf8(c.table), column = QString::fromUtf8(c.column);
        if (c.chars == 0) {
            EXPECT_THROW(FieldLimit(table, column), std::logic_error);
        } else {
            const text_box::Limit l = FieldLimit(table, column);
            EXPECT_EQ(l.chars, c.chars);
            EXPECT_EQ(l.lineChars, 0);
        }
    }
}

}  // namespace
}  // namespace ros::test
