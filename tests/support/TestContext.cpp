#include "TestContext.h"

TestContext::TestContext(Engine engine, const QString &dbKind)
    : db(engine), connection(db.connect(dbKind)), ini(dir.filePath(QStringLiteral("de.ini"))),
      ctx{*connection, session, prompts, ini, windows}
{
    session.dbKind = dbKind;
    session.connStr = db.connectionString();
    session.curUser = QStringLiteral("qq");
    session.remindDays = 3;
    session.rightAdmin = session.rightEdit = session.rightExcel = session.rightDelRent =
        session.rightInit = true;
}
