/*
 * Builds a fixed-size masked input dialog whose positions and sizes are given in dialog units of
 * the default font and converted to pixels through X and Y. PasswordQuery wraps it in one call: it
 * runs the dialog modally and hands back the typed text only on OK.
 */
#include "PasswordQuery.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// MulDiv rounding: n * a / b to the nearest integer.
int mulDiv(int n, int a, int b)
{
    // Doubling both sides before the division rounds halves up: mulDiv(5, 7, 4) is 74 / 8 = 9,
    // where 35 / 4 would truncate to 8.
    return int((qint64(n) * a * 2 + b) / (2 * qint64(b)));
}

} // namespace

PasswordQueryDialog::PasswordQueryDialog(QWidget *parent, const QString &caption,
                                         const QString &prompt, const QString &value, QChar mask)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordQuery"));
    // Dialog units come from the default font, measured before the dialog's own font is set.
    const QFontMetrics fm(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average width of one letter, truncated to whole pixels.
    const int w = fm.horizontalAdvance(letters) / 52;
    const int h = fm.height();
    auto X = [w](int n) { return mulDiv(n, w, 4); };
    // A horizontal unit is a quarter of that width and a vertical unit an eighth of the height:
    // with h = 13, Y(14) is 23 pixels.
    auto Y = [h](int n) { return mulDiv(n, h, 8); };

    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont dialogFont = font();
    dialogFont.setPointSize(10);
    setFont(dialogFont);

    const int clientWidth = X(180);
    m_prompt = new QLabel(prompt, this);
    m_prompt->setObjectName(QStringLiteral("Prompt"));
    m_prompt->setWordWrap(true);
    m_prompt->setFixedWidth(X(164));
    m_prompt->move(X(8), Y(8));
    // The height follows the wrapped prompt, so a long prompt pushes the edit, the buttons and the
    // dialog's bottom edge down.
    m_prompt->setFixedHeight(m_prompt->heightForWidth(X(164)));

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_edit->setMaxLength(255);
    // A mask other than the platform's own bullet: show each typed character as that mask.
    m_edit->setEchoMode(QLineEdit::Password);
    // A null mask keeps the style's own password character; any other mask is passed to the style
    // sheet property as its Unicode code point.
    if (!mask.isNull())
        m_edit->setStyleSheet(
            QStringLiteral("lineedit-password-character: %1").arg(mask.unicode()));
    m_edit->setText(value);
    // Selected so that typing replaces the default value.
    m_edit->selectAll();
    m_edit->setGeometry(X(8), m_prompt->y() + m_prompt->height() + 5, X(164),
                        m_edit->sizeHint().height());

    // The edit, the buttons and the dialog's bottom are stacked with fixed pixel gaps of 5, 15 and
    // 13.
    const int buttonTop = m_edit->y() + m_edit->height() + 15;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setGeometry(X(38), buttonTop, X(50), Y(14));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setGeometry(X(92), buttonTop, X(50), Y(14));
    // Cancel never becomes the default button when it takes focus, so Enter keeps pressing OK.
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(clientWidth, m_cancel->y() + m_cancel->height() + 13);
    // Without a primary screen the dialog keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    m_edit->setFocus();
}

QString PasswordQueryDialog::text() const
{
    return m_edit->text();
}

bool PasswordQuery(QWidget *parent, const QString &caption, const QString &prompt,
                   const QString &defaultValue, QString &value, QChar mask)
{
    // Set first, so value holds the default when the dialog is cancelled or closed.
    value = defaultValue;
    PasswordQueryDialog dialog(parent, caption, prompt, value, mask);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.text();
    return true;
}
