// Creates the schema and reference rows of a new database:
//   quenlor-init "Provider=SQLite;Data Source=data.db"
//   quenlor-init "Provider=PostgreSQL;Data Source=host:port;Initial Catalog=house;User
//   ID=u;Password=p"
// Refuses, changing nothing, when the tables already exist.
//   quenlor-init --check "Provider=SQLite;Data Source=data.db"
// Exits 0 when the database has every table, 1 (saying which are missing) when it has not.
#include "Connection.h"
#include "DatabaseInit.h"
#include "DbError.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList args = app.arguments();
    const bool check = args.size() == 3 && args[1] == u"--check";
    if (check)
        args.removeAt(1);
    if (args.size() != 2 || args[1].startsWith(u'-')) {
        err << "用法: quenlor-init \"Provider=SQLite;Data Source=data.db\"\n"
               "      quenlor-init \"Provider=PostgreSQL;Data Source=主机:端口;Initial "
               "Catalog=house;User ID=用户;Password=密码\"\n"
               "      quenlor-init --check \"Provider=SQLite;Data Source=data.db\"\n";
        return 2;
    }
    try {
        if (check) {
            Connection connection;
            connection.open(args[1]);
            const QStringList missing = DatabaseInit::missingTables(connection);
            if (!missing.isEmpty()) {
                err << QStringLiteral("%1 缺少这些表: %2。\n")
                           .arg(connection.location(), missing.join(QStringLiteral("、")));
                return 1;
            }
            return 0;
        }
        DatabaseInit::create(args[1]);
    } catch (const DbError &e) {
        err << e.message() << '\n';
        return 1;
    }
    QTextStream(stdout) << "数据库已建立。\n";
    return 0;
}
