/*
 * Tests how task windows are opened through openTaskWindow with a WindowRegistry, and how guarded
 * handlers turn exceptions into messages. ScriptedPrompts is told ahead of each call which message
 * or shown window to expect, and prompts.verify() at the end checks those expectations. TaskA
 * frees itself on close, so the registry loses it and the next command builds a new one;
 * KeptWindow survives close and is handed out again.
 */
#include "DbError.h"
#include "ErrorGuard.h"
#include "ScriptedPrompts.h"
#include "WindowRegistry.h"

#include <QPushButton>
#include <QTest>

// Deletes itself on close, so a QPointer to it goes null and the registry no longer finds it.
class TaskA : public QDialog
{
    Q_OBJECT
public:
    explicit TaskA(QWidget *parent = nullptr) : QDialog(parent)
    {
        setAttribute(Qt::WA_DeleteOnClose);
    }
};

// Has no delete-on-close flag, so a closed instance stays alive and keeps its state.
class KeptWindow : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;
};

class TestDispatch : public QObject
{
    Q_OBJECT
private slots:
    // Right missing: only the message; present: created once, shown, freed on close.
    void rule()
    {
        ScriptedPrompts prompts;
        WindowRegistry windows;
        QWidget owner;
        int created = 0;
        // Counts factory calls, so the test can tell whether openTaskWindow built a window or
        // reused one.
        auto make = [&] {
            ++created;
            return new TaskA(&owner);
        };
        prompts.expectMessage("没有管理员权限!");
        // With the right flag false, only the message is shown and the factory is never called, so
        // created stays 0.
        QVERIFY(!openTaskWindow<TaskA>(windows, prompts, &owner, make, false, "没有管理员权限!"));
        QCOMPARE(created, 0);

        prompts.expectExec("TaskA");
        QPointer<TaskA> first = openTaskWindow<TaskA>(windows, prompts, &owner, make);
        QVERIFY(first && first->isVisible());
        QCOMPARE(windows.find<TaskA>(), first.data());
        first->close();
        // Deletion on close is deferred to the event loop, so the pointer is polled rather than
        // checked at once.
        QTRY_VERIFY(!first);
        QCOMPARE(windows.find<TaskA>(), nullptr);

        prompts.expectExec("TaskA");
        QPointer<TaskA> second = openTaskWindow<TaskA>(windows, prompts, &owner, make);
        QCOMPARE(created, 2); // a fresh window each time
        second->close();
        QTRY_VERIFY(!second);

        // A window created beforehand (hidden) serves the first command.
        auto *early = new TaskA(&owner);
        // A registered, hidden window is returned and shown without calling the factory, so
        // created stays 2.
        windows.add(early);
        prompts.expectExec("TaskA");
        QCOMPARE(openTaskWindow<TaskA>(windows, prompts, &owner, make).data(), early);
        QCOMPARE(created, 2);
        early->close();

        // A window that does not free itself keeps its state for the run.
        prompts.expectExec("KeptWindow");
        QPointer<KeptWindow> kept = openTaskWindow<KeptWindow>(
            windows, prompts, &owner, [&] { return new KeptWindow(&owner); });
        kept->setWindowTitle("state");
        kept->close();
        // Lets any deferred deletion run, proving that KeptWindow really outlives its close.
        QCoreApplication::processEvents();
        prompts.expectExec("KeptWindow");
        // A factory that returns null shows that the registry's live window is found first, so the
        // factory result is never used.
        QCOMPARE(openTaskWindow<KeptWindow>(windows, prompts, &owner,
                                            [] { return static_cast<KeptWindow *>(nullptr); })
                     .data(),
                 kept.data());
        QCOMPARE(kept->windowTitle(), QStringLiteral("state"));
        QVERIFY(prompts.verify());
    }

    // A handler's failure shows its message and ends that handler; earlier steps stay done.
    void guard()
    {
        ScriptedPrompts prompts;
        QWidget w;
        QPushButton button(&w);
        QStringList steps;
        // The thrown DbError is caught by the guard and its message is shown; "two" is never
        // reached, but "one" stays done.
        connectGuarded(&button, &QPushButton::clicked, &w, prompts, [&] {
            steps << "one";
            throw DbError("表不存在", "select * from x");
            steps << "two";
        });
        prompts.expectMessage("表不存在");
        button.click();
        QCOMPARE(steps, QStringList{"one"});
        prompts.expectMessage("boom");
        // runGuarded gives a plain std::exception the same treatment, showing its what() text.
        runGuarded(prompts, &w, [] { throw std::runtime_error("boom"); });
        QVERIFY(prompts.verify());
    }
};

QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
