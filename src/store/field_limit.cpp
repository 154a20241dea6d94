#include "store/field_limit.h"

#include "store/schema.h"

#include <stdexcept>

namespace ros {

text_box::Limit FieldLimit(const QString& table, const QString& column)
{
    const schema::TableDef* t = schema::findTable(table);
    const schema::ColumnDef* c = t ? t->column(column) : nullptr;
    if (!c) throw std::logic_error(QStringLiteral("no column %1.%2 for a box's limit").arg(table, column).toStdString());
    if (const int n = schema::textLength(c->type); n > 0) return {n};
    if (schema::sameType(c->type, QStringLiteral("LONGTEXT"))) return {kLongTextChars};
    throw std::logic_error(QStringLiteral("column %1.%2 (%3) holds no text for a box's limit").arg(table, column, c->type).toStdString());
}

}  // namespace ros
