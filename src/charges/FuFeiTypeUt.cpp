/*
 * Sets up the payment-type editor on ListEditWindow's shared query, toolbar and group box. It adds
 * three boxes for 付费类型, 天数 and 月数, a grid over the same query, and a delete check that keeps the
 * row named 普通.
 */
#include "FuFeiTypeUt.h"

#include "DataGrid.h"
#include "DigitsOnly.h"
#include "Query.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString Ordinary = QStringLiteral("普通");
// Counts stay within the integer column whatever is typed.
constexpr int CountDigits = 9;

} // namespace

TFuFeiTypeFm::TFuFeiTypeFm(AppContext &ctx, QWidget *parent)
    : ListEditWindow(ctx, QStringLiteral("FuFeiTypeFm"), QStringLiteral("付费类型设置"), parent,
                     QStringLiteral("付费类型"),
                     {.iconSize = QSize(24, 24), .buttonWidth = 44, .exitApart = false})
{
    const QList<BoxRow> rows = makeBoxes(
        {{"DBEdit1", "付费类型", true}, {"DBEdit2", "天数", true}, {"DBEdit3", "月数", true}});
    // Index 0 is the name box, so only 天数 and 月数 are limited to digits.
    for (int i = 1; i < rows.size(); ++i) {
        DigitsOnly::install(rows[i].edit);
        // Nine digits reach at most 999,999,999, which stays below an int's 2,147,483,647.
        rows[i].edit->setMaxLength(CountDigits);
    }
    auto *grid = new QGridLayout(m_group);
    grid->addWidget(rows[0].label, 0, 0);
    grid->addWidget(rows[0].edit, 0, 1, 1, 3);
    grid->addWidget(rows[1].label, 1, 0);
    grid->addWidget(rows[1].edit, 1, 1);
    grid->addWidget(rows[2].label, 1, 2);
    grid->addWidget(rows[2].edit, 1, 3);

    m_grid = makeGrid(m_query, {{"付费类型", "", 100}, {"天数", "", 59}, {"月数", "", 59}});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(m_tools);
    layout->addWidget(m_group);
    layout->addWidget(m_grid, 1);
    resize(330, 425);
    GaiAll(false);
}

bool TFuFeiTypeFm::mayDelete()
{
    // hasRow comes first: with no current row there is nothing to compare, and the check returns
    // true.
    if (hasRow() && m_query->text(u"付费类型") == Ordinary) {
        m_ctx.prompts.message(this, QStringLiteral("(普通)不能删除！"));
        return false;
    }
    return true;
}
