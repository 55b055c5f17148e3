#pragma once

#include "Query.h"

#include <QVariant>
#include <utility>

// An operator written into admin behind the windows' backs, as another copy of the program
// would: the name, the password and the rights given (column, value; a null value stores null).
inline void addOperator(Connection &c, const QString &name, const QString &password,
                        const QList<std::pair<QString, QVariant>> &rights)
{
    Query q(c);
    q.setSql(QStringLiteral("select * from admin"));
    q.open();
    q.append();
    q.setValue(u"用户名", name);
    q.setValue(u"密码", password);
    for (const auto &[column, value] : rights)
        q.setValue(column, value);
    q.post();
}
