#pragma once

#include "Connection.h"
#include "Query.h"

#include <QStringList>

// Every row of the tables as text, in a stable order, to compare a database before and after.
inline QStringList tableContents(Connection &connection, const QStringList &tables)
{
    QStringList out;
    for (const QString &table : tables) {
        Query q(connection);
        q.setSql(QStringLiteral("select * from ") + table);
        q.open();
        QStringList rows;
        for (int row = 0; row < q.rowCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c)
                cells << q.columnName(c) + u'=' + Query::displayText(q.value(row, c));
            rows << cells.join(u'|');
        }
        rows.sort();
        out << table + u':' + QString::number(rows.size());
        out << rows;
    }
    return out;
}
