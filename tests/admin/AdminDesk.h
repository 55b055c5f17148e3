#pragma once

// One desk of the program for the administration window tests: a fresh database, the shared
// connection in a dialect, session values, scripted prompts and a de.ini of its own.

#include "AppContext.h"
#include "Connection.h"
#include "IniFile.h"
#include "Query.h"
#include "ScriptedPrompts.h"
#include "SessionValues.h"
#include "TestDatabase.h"
#include "WindowRegistry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class AdminDesk
{
public:
    // connect = false leaves the shared connection closed, as after a failed start-up.
    AdminDesk(Engine engine, const QString &dbKind, bool connect = true)
        : db(engine), connection(Dialect(dbKind)),
          ini(dir.filePath(QStringLiteral("de.ini"))), ctx{connection, session, prompts, ini,
                                                           windows}
    {
        session.dbKind = dbKind;
        session.curUser = QStringLiteral("qq");
        if (connect)
            connection.open(db.connectionString());
    }

    void writeIni(const QByteArray &content)
    {
        QFile file(ini.path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
    }
    QByteArray iniBytes() const
    {
        QFile file(ini.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString iniValue(const char *key) const
    {
        return ini.readString(QStringLiteral("part1"), QString::fromLatin1(key),
                              QStringLiteral("<missing>"));
    }

    // Rows of a statement in the desk's dialect, read on a connection of their own.
    int count(const QString &sql) const
    {
        auto c = db.connect(connection.dialect().kind());
        Query q(*c);
        q.setSql(sql);
        q.open();
        return q.rowCount();
    }
    QStringList column(const QString &sql, const QString &name) const
    {
        auto c = db.connect(connection.dialect().kind());
        Query q(*c);
        q.setSql(sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.text(name);
        return out;
    }

    void refuse(const QString &operation, const QString &table) const { db.refuse(operation, table); }

    QTemporaryDir dir;
    TestDatabase db;
    Connection connection;
    SessionValues session;
    ScriptedPrompts prompts;
    IniFile ini;
    WindowRegistry windows;
    AppContext ctx;
};

// A window under test; deleted at the end of the test unless it freed itself.
template <class W> class Shown
{
public:
    explicit Shown(W *window) : m_window(window) { window->show(); }
    ~Shown() { delete m_window.data(); }
    Shown(const Shown &) = delete;
    Shown &operator=(const Shown &) = delete;

    W *operator->() const { return m_window.data(); }
    W *get() const { return m_window.data(); }
    bool gone() const { return m_window.isNull(); }

    template <class T> T *child(const char *name) const
    {
        T *found = m_window ? m_window->template findChild<T *>(QLatin1String(name)) : nullptr;
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    // A check or radio box reacts to its indicator and text only, not to its whole width.
    void click(const char *name) const
    {
        auto *button = child<QAbstractButton>(name);
        const bool box = qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button);
        QTest::mouseClick(button, Qt::LeftButton, {},
                          box ? QPoint(6, button->height() / 2) : button->rect().center());
    }

private:
    QPointer<W> m_window;
};
