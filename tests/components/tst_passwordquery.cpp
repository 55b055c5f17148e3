/*
 * Tests for PasswordQuery and PasswordQueryDialog, the masked password prompt, and for
 * QtPrompts::passwordQuery, which shows the same dialog. Tests of the blocking call arm whenShown
 * first, so its timer fires inside the dialog's own event loop, finds the dialog as the active
 * modal widget and types, clicks or closes it. The other tests build the dialog directly and read
 * its edit, label and buttons through accessors. Layout checks convert dialog units through Units,
 * using the default font's metrics, and compare widget geometry exactly.
 */
#include "PasswordQuery.h"
#include "QtPrompts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Runs action on the masked prompt once it is up and modal. Should it never come, every
// dialog is closed so the test fails instead of hanging.
void whenShown(const std::function<void(PasswordQueryDialog *)> &action, int triesLeft = 100)
{
    // Each attempt waits 10 ms, so the default of 100 retries gives the dialog roughly a second to
    // appear.
    QTimer::singleShot(10, [action, triesLeft] {
        auto *dialog = qobject_cast<PasswordQueryDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            action(dialog);
            return;
        }
        if (triesLeft > 0) {
            whenShown(action, triesLeft - 1);
            return;
        }
        // Rejecting each open dialog ends its exec, so the blocked call returns.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
        }
    });
}

// Dialog units from the default font, with w the average letter width and h the line height. For
// example, w = 7 and n = 8 give x = (112 + 4) / 8 = 14, and h = 16 and n = 14 give y = (448 + 8) /
// 16 = 28.
struct Units
{
    int w, h;
    int x(int n) const { return (n * w * 2 + 4) / 8; }  // n * W / 4, to the nearest
    int y(int n) const { return (n * h * 2 + 8) / 16; } // n * H / 8, to the nearest
};

Units unitsOfDefaultFont()
{
    const QFontMetrics fm(QApplication::font());
    // Average advance of the 52 letters, truncated by integer division, paired with the font's
    // line height.
    return {fm.horizontalAdvance(
                QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                52,
            fm.height()};
}

} // namespace

class TestPasswordQuery : public QObject
{
    Q_OBJECT

private slots:
    void closing_data();
    void closing();
    void masksWhatIsTyped();
    void limitsTo255Characters();
    void layout();
    void longPromptMovesEverythingDown();
    void qtPromptsReturnsTheValue();
};

void TestPasswordQuery::closing_data()
{
    // how picks the way the dialog closes; result is what PasswordQuery returns and value is what
    // it leaves in out.
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("value");

    // The typed text replaces the default, which starts selected.
    QTest::newRow("OK button") << "old"
                               << "ok" << true << "s3cr'et\"";
    QTest::newRow("Enter in the box") << "old"
                                      << "enter" << true << "s3cr'et\"";
    // Enter with nothing typed accepts the default, which is still selected.
    QTest::newRow("Enter with nothing typed keeps the default") << "old"
                                                                << "enter-untyped" << true << "old";
    QTest::newRow("Cancel returns the default") << "old"
                                                << "cancel" << false << "old";
    QTest::newRow("Esc returns the default") << "old"
                                             << "escape" << false << "old";
    QTest::newRow("window closed returns the default") << "old"
                                                       << "close" << false << "old";
    QTest::newRow("Cancel with the callers' empty default") << ""
                                                            << "cancel" << false << "";
    QTest::newRow("OK with the callers' empty default") << ""
                                                        << "ok" << true << "s3cr'et\"";
}

void TestPasswordQuery::closing()
{
    QFETCH(QString, defaultValue);
    QFETCH(QString, how);
    QFETCH(bool, result);
    QFETCH(QString, value);

    QString seenTitle, seenPrompt, seenText;
    bool seenSelected = false;
    whenShown([&](PasswordQueryDialog *dialog) {
        seenTitle = dialog->windowTitle();
        seenPrompt = dialog->promptLabel()->text();
        seenText = dialog->edit()->text();
        seenSelected = dialog->edit()->selectedText() == dialog->edit()->text();
        QLineEdit *edit = dialog->edit();
        // Typing replaces the default only because the default starts fully selected, which
        // seenSelected checks.
        if (how != u"enter-untyped")
            QTest::keyClicks(edit, QStringLiteral("s3cr'et\""));
        if (how == u"ok")
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        else if (how.startsWith(u"enter"))
            QTest::keyClick(edit, Qt::Key_Return);
        else if (how == u"cancel")
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else if (how == u"escape")
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            dialog->close();
    });
    // out starts as a marker that matches no expected value, so a path that fails to set it is
    // caught.
    QString out = QStringLiteral("not set");
    const bool ok = PasswordQuery(nullptr, QStringLiteral("请输入正确的密码"),
                                  QStringLiteral("密码:"), defaultValue, out);
    QCOMPARE(ok, result);
    QCOMPARE(out, value);
    QCOMPARE(seenTitle, QStringLiteral("请输入正确的密码"));
    QCOMPARE(seenPrompt, QStringLiteral("密码:"));
    QCOMPARE(seenText, defaultValue);
    QVERIFY(seenSelected);
}

void TestPasswordQuery::masksWhatIsTyped()
{
    // The edit shows one mask character per typed character, while text() returns what was typed.
    for (const QChar mask : {QChar(u'*'), QChar(u'#')}) {
        PasswordQueryDialog dialog(nullptr, QStringLiteral("c"), QStringLiteral("p"), QString(),
                                   mask);
        dialog.show();
        QTest::keyClicks(dialog.edit(), QStringLiteral("ab1"));
        QCOMPARE(dialog.text(), QStringLiteral("ab1"));
        QCOMPARE(dialog.edit()->displayText(), QString(3, mask));
    }
}

void TestPasswordQuery::limitsTo255Characters()
{
    // Input beyond 255 characters is dropped: of yz only y fits, and more adds nothing.
    PasswordQueryDialog dialog(nullptr, QStringLiteral("c"), QStringLiteral("p"), QString(), u'*');
    dialog.show();
    QTest::keyClicks(dialog.edit(), QString(254, u'x'));
    QCOMPARE(dialog.text().size(), 254);
    QTest::keyClicks(dialog.edit(), QStringLiteral("yz"));
    QCOMPARE(dialog.text(), QString(254, u'x') + u'y');
    QTest::keyClicks(dialog.edit(), QStringLiteral("more"));
    QCOMPARE(dialog.text().size(), 255);
}

void TestPasswordQuery::layout()
{
    // The dialog is never shown, so its geometry comes from construction alone.
    const Units u = unitsOfDefaultFont();
    PasswordQueryDialog dialog(nullptr, QStringLiteral("输入密码"), QStringLiteral("密码:"),
                               QString(), u'*');
    QCOMPARE(dialog.font().pointSize(), 10);
    QCOMPARE(dialog.edit()->font().pointSize(), 10);
    QCOMPARE(dialog.edit()->maxLength(), 255);

    const QRect label = dialog.promptLabel()->geometry();
    // The label sits at (8, 8) in dialog units and wraps within 164 units; the edit sits 5 pixels
    // below it.
    QCOMPARE(label.topLeft(), QPoint(u.x(8), u.y(8)));
    QVERIFY(label.width() <= u.x(164));

    const QRect edit = dialog.edit()->geometry();
    QCOMPARE(edit.left(), u.x(8));
    QCOMPARE(edit.top(), label.top() + label.height() + 5);
    QCOMPARE(edit.width(), u.x(164));

    const QRect ok = dialog.okButton()->geometry();
    const QRect cancel = dialog.cancelButton()->geometry();
    const int buttonTop = edit.top() + edit.height() + 15;
    // OK at 38 and Cancel at 92 leave 4 units between two buttons 50 units wide, 15 pixels below
    // the edit.
    QCOMPARE(ok, QRect(u.x(38), buttonTop, u.x(50), u.y(14)));
    QCOMPARE(cancel, QRect(u.x(92), buttonTop, u.x(50), u.y(14)));
    QCOMPARE(dialog.okButton()->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
    QVERIFY(dialog.okButton()->isDefault());
    QVERIFY(!dialog.cancelButton()->isDefault());

    // The dialog is 180 units wide and ends 13 pixels below the buttons.
    QCOMPARE(dialog.size(), QSize(u.x(180), cancel.top() + cancel.height() + 13));
    // A fixed frame: the size cannot be changed.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
}

void TestPasswordQuery::longPromptMovesEverythingDown()
{
    // The repeated prompt wraps within the 164-unit width. Its extra height over the one-line
    // label is delta, and the edit, both buttons and the dialog must move down or grow by exactly
    // delta while the width stays the same.
    const QString shortPrompt = QStringLiteral("密码:");
    const QString longPrompt = QStringLiteral("输入正确的密码后才能执行删除任务:").repeated(6);
    PasswordQueryDialog one(nullptr, QStringLiteral("c"), shortPrompt, QString(), u'*');
    PasswordQueryDialog many(nullptr, QStringLiteral("c"), longPrompt, QString(), u'*');
    one.show();
    many.show();

    const Units u = unitsOfDefaultFont();
    const int lineHeight = one.promptLabel()->height();
    QVERIFY(many.promptLabel()->width() <= u.x(164));
    QVERIFY2(
        many.promptLabel()->height() >= 2 * lineHeight,
        qPrintable(QStringLiteral("%1 vs %2").arg(many.promptLabel()->height()).arg(lineHeight)));
    // The whole text fits in the label's height at its width.
    const QFontMetrics fm(many.promptLabel()->font());
    // 10000 is only a tall bound, so the label's width, not its height, limits the measured rect.
    const QRect needed = fm.boundingRect(QRect(0, 0, many.promptLabel()->width(), 10000),
                                         Qt::TextWordWrap, longPrompt);
    QVERIFY(many.promptLabel()->height() >= needed.height());

    const int delta = many.promptLabel()->height() - lineHeight;
    QCOMPARE(many.edit()->y(), one.edit()->y() + delta);
    QCOMPARE(many.okButton()->y(), one.okButton()->y() + delta);
    QCOMPARE(many.cancelButton()->y(), one.cancelButton()->y() + delta);
    QCOMPARE(many.height(), one.height() + delta);
    QCOMPARE(many.width(), one.width());
}

void TestPasswordQuery::qtPromptsReturnsTheValue()
{
    // The prompt service hands back the typed text on OK and the default otherwise.
    QtPrompts prompts;
    whenShown([](PasswordQueryDialog *dialog) {
        QTest::keyClicks(dialog->edit(), QStringLiteral("6813"));
        // Key_Enter is the keypad key and accepts the dialog as Return does.
        QTest::keyClick(dialog->edit(), Qt::Key_Enter);
    });
    QCOMPARE(prompts.passwordQuery(nullptr, QStringLiteral("输入密码"), QStringLiteral("p"),
                                   QString(), u'*'),
             QStringLiteral("6813"));
    whenShown([](PasswordQueryDialog *dialog) {
        QTest::keyClicks(dialog->edit(), QStringLiteral("6813"));
        QTest::keyClick(dialog->edit(), Qt::Key_Escape);
    });
    QCOMPARE(prompts.passwordQuery(nullptr, QStringLiteral("输入密码"), QStringLiteral("p"),
                                   QStringLiteral("d"), u'*'),
             QStringLiteral("d"));
}

QTEST_MAIN(TestPasswordQuery)
#include "tst_passwordquery.moc"
