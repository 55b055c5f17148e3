#include "Backup.h"
#include "MainUt.h"
#include "TestContext.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using Command = TMainFm::Command;

// The main window's part in backups: the day's automatic copy when it first shows, and the end
// of the run after a restore.
class TestBackupEntries : public QObject
{
    Q_OBJECT

    static QStringList dailyCopies(TestContext &desk)
    {
        return QDir(Rules::defaultBackupFolder(*desk.connection))
            .entryList({QStringLiteral("自动备份-*.db")}, QDir::Files);
    }

private slots:
    void oneAutomaticCopyADay()
    {
        TestContext desk(Engine::SQLite);
        {
            TMainFm main(desk.ctx);
            main.show();
            auto *status = main.findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
            QTRY_VERIFY(
                status->currentMessage().startsWith(QStringLiteral("今天的自动备份已保存到")));
            QCOMPARE(dailyCopies(desk).size(), 1);
            QVERIFY(status->currentMessage().endsWith(dailyCopies(desk).first()));
            // The line stands alone and the panels come back after it.
            auto *panel = main.findChild<QLabel *>(QStringLiteral("StatusPanel1"));
            QVERIFY(!panel->isVisible());
            status->clearMessage();
            QVERIFY(panel->isVisible());
        }
        // Started again the same day: no second copy, nothing said.
        TMainFm again(desk.ctx);
        again.show();
        QTest::qWait(50);
        QCOMPARE(dailyCopies(desk).size(), 1);
        QCOMPARE(again.findChild<QStatusBar *>(QStringLiteral("StatusBar1"))->currentMessage(),
                 QString());
        QVERIFY(desk.prompts.verify());
    }

    // A copy that cannot be made never keeps the program from working: the status bar says it
    // and no dialog stands in the way.
    void failedCopyLetsTheRunGoOn()
    {
        TestContext desk(Engine::SQLite);
        QFile blocker(Rules::defaultBackupFolder(*desk.connection));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TMainFm main(desk.ctx);
        main.show();
        auto *status = main.findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
        QTRY_VERIFY(status->currentMessage().startsWith(QStringLiteral("今天的自动备份没有完成")));
        QVERIFY(main.isVisible());
        QVERIFY(main.action(Command::Rent)->isEnabled());
        QVERIFY(desk.prompts.verify());
    }

    // The tables were replaced under the run: a restore ends it, so the operator starts afresh.
    void restoreEndsTheRun()
    {
        TestContext desk(Engine::SQLite);
        QTemporaryDir elsewhere;
        const QString copy = elsewhere.filePath(QStringLiteral("copy.db"));
        Rules::backUp(*desk.connection, copy);
        TMainFm main(desk.ctx);
        QSignalSpy finished(&main, &QDialog::finished);

        desk.prompts.expectOpenFile(QString()); // cancelled: the run goes on
        main.action(Command::Restore)->trigger();
        QCOMPARE(finished.count(), 0);

        desk.prompts.expectOpenFile(copy);
        desk.prompts.expectPassword(QStringLiteral("pilt"));
        desk.prompts.expectQuestion(QString(), true);
        desk.prompts.expectMessage(QString(), QStringLiteral("恢复数据库"));
        main.action(Command::Restore)->trigger();
        QVERIFY(desk.prompts.verify());
        QCOMPARE(finished.count(), 1);
    }
};

QTEST_MAIN(TestBackupEntries)
#include "tst_backupentries.moc"
