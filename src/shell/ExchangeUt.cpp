/*
 * Builds a fixed-size dialog: six labelled line edits in a two-column grid, above two centred
 * buttons. The labels list the old house, the tenant and the new house, and 取消 closes the window.
 */
#include "ExchangeUt.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TExchangeFm::TExchangeFm(AppContext &ctx, QWidget *parent)
    : TaskWindow(ctx, QStringLiteral("ExchangeFm"), QStringLiteral("换房"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // Index i pairs a label with its edit; object names count from 1 (Label1/Edit1 up to
    // Label6/Edit6).
    const char *labels[6] = {"旧房号", "姓名", "证件号码", "类型", "新房号", "类型"};
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(10);
    for (int i = 0; i < 6; ++i) {
        auto *label = new QLabel(QString::fromUtf8(labels[i]), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        label->setBuddy(m_edits[i]);
        fields->addWidget(label, i, 0);
        fields->addWidget(m_edits[i], i, 1);
    }
    // Only the edit column grows, so the labels keep their natural width.
    fields->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->setSpacing(12);
    const QList<QPushButton *> made =
        makeButtons<QPushButton, TExchangeFm>(this, buttons,
                                              {{"Button1", "确定", &TExchangeFm::Button1Click},
                                               {"Button2", "取消", &TExchangeFm::Button2Click}});
    // Without this, 取消 would become the default button while it has focus, and Enter would close
    // the window.
    made[1]->setAutoDefault(false);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(18);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Width is fixed at 340; the height is taken from the layout once all fields and buttons are
    // in it.
    setFixedSize(340, sizeHint().height());
}

void TExchangeFm::Button1Click()
{
    // The change of house was never carried out by this window; OK leaves it as it is.
}

void TExchangeFm::Button2Click()
{
    // Closes without setting an accepted or rejected result.
    close();
}
