#pragma once

#include "AppContext.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <memory>

// Everything a window takes in its constructor, over a fresh test database: a connection in
// the given dialect, session values (operator "qq" with every right), scripted prompts, a de.ini
// in a temporary folder and an empty window registry.
class TestContext
{
public:
    explicit TestContext(Engine engine, const QString &dbKind = QStringLiteral("a"));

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
};
