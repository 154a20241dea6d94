// The formulas of conditional formats: a small evaluator for what the
// highlight macro receives, e.g.
//   =AND(行列ハイライト,OR(AND(ROW()=(行番号+9),COLUMN()<>(列番号+3)),…))
// Read: AND, OR, NOT, IF, ROW([ref]), COLUMN([ref]), MOD, ABS, ISBLANK;
// + - * / ^ & and unary minus; = <> < > <= >=; numbers, "texts", TRUE,
// FALSE; names of cells of the workbook and A1 references with or without
// $. A reference without $ is relative to the first cell of the block the
// condition applies to, as the application reads it.
//
// compile() raises RosError(1004, …) for a formula it cannot read, an
// unknown function, a name that does not exist or brackets, functions and
// signs nested deeper than kMaxDepth, so the macro that applies it can
// return the error text. A chain of operators (=1+1+…+1) is no nesting: it
// is read and evaluated in a loop, whatever its length. Evaluation never
// raises: a value error makes the condition false.
#pragma once

#include "platform/os/value.h"

#include <QString>

#include <memory>
#include <vector>

namespace ros::xl {

class Worksheet;

class CfFormula {
public:
    static constexpr int kMaxDepth = 64;

    CfFormula();
    ~CfFormula();
    // anchorRow/anchorCol: the first cell of the block the condition
    // applies to.
    static std::shared_ptr<const CfFormula> compile(const QString& text, Worksheet& sheet, int anchorRow,
                                                    int anchorCol);
    // The formula's value for the cell (row, col); Null for an error value.
    Value evaluate(int row, int col) const;
    // True when the value is TRUE or a non-zero number.
    bool isTrue(int row, int col) const;

    struct Node;

private:
    Worksheet* sheet_ = nullptr;
    int anchorRow_ = 1, anchorCol_ = 1;
    std::vector<Node> nodes_;
    int root_ = -1;
    friend class CfParser;
    friend struct CfEval;
};

}  // namespace ros::xl
