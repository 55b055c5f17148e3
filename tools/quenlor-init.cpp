// Creates the schema and reference rows of a new database:
//   quenlor-init "Provider=SQLite;Data Source=data.db"
//   quenlor-init "Provider=PostgreSQL;Data Source=host:port;Initial Catalog=house;User ID=u;Password=p"
// Refuses, changing nothing, when the tables already exist.
#include "Connection.h"
#include "DatabaseInit.h"
#include "DbError.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args[1].startsWith(u'-')) {
        err << "用法: quenlor-init \"Provider=SQLite;Data Source=data.db\"\n"
               "      quenlor-init \"Provider=PostgreSQL;Data Source=主机:端口;Initial Catalog=house;User ID=用户;Password=密码\"\n";
        return 2;
    }
    try {
        Connection connection;
        Connection::OpenOptions options;
        options.createFile = true;
        connection.open(args[1], options);
        DatabaseInit::initialize(connection);
    } catch (const DbError &e) {
        err << e.message() << '\n';
        return 1;
    }
    QTextStream(stdout) << "数据库已建立。\n";
    return 0;
}
