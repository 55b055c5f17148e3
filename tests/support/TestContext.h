#pragma once

#include "AppContext.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"

#include <QMap>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

// Everything a window takes in its constructor, over a fresh test database: a connection in
// the given dialect, session values (operator "qq" with every right), scripted prompts, a de.ini
// in a temporary folder and an empty window registry. open = false leaves the connection
// closed, as after a failed start-up.
class TestContext
{
public:
    explicit TestContext(Engine engine, const QString &dbKind = QStringLiteral("a"),
                         bool open = true);

    TestDatabase db;
    QTemporaryDir dir;
    std::unique_ptr<Connection> connection;
    SessionValues session;
    ScriptedPrompts prompts;
    IniFile ini;
    WindowRegistry windows;
    AppContext ctx;

    // Runs a statement in the context's dialect.
    int execute(const QString &statement) { return connection->execute(statement); }
    int rowCount(const QString &select) { return TestDatabase::rowCount(*connection, select); }

    // What is stored, read by a connection of its own in the context's dialect: the rows a
    // select returns, the display texts of the fields joined by '|', in the order returned.
    QStringList rows(const QString &select, const QStringList &fields) const;
    QStringList column(const QString &select, const QString &field) const
    {
        return rows(select, {field});
    }
    int count(const QString &select) const;

    // A house put straight into 房屋表; state: an invalid QVariant stores null.
    void addHouse(const QString &houseNo, const QVariant &state, const QString &rent = "500",
                  int power = 0, int water = 0);
    // One stored house, every column as display text ("<null>" for null); empty when absent.
    QMap<QString, QString> house(const QString &houseNo) const;

    // de.ini as a file: replaced whole, read back raw, or one value of [part1].
    void writeIni(const QByteArray &content);
    QByteArray iniBytes() const;
    QString iniValue(const char *key) const;
};
