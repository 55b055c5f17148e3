/*
 * Builds the 房屋类型 window on ListEditWindow: a grid of house kinds with three currency rate
 * columns, set beside a group of four edit boxes. The base class drives adding, editing and
 * saving. It calls two hooks here: fillDefaults fills empty water and power rates before a row is
 * kept, and mayDelete decides whether a delete may go ahead.
 */
#include "KindUt.h"

#include "DataGrid.h"
#include "DigitsOnly.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TKindFm::TKindFm(AppContext &ctx, QWidget *parent)
    : ListEditWindow(ctx, QStringLiteral("KindFm"), QStringLiteral("房屋类型"), parent,
                     QStringLiteral("房屋类型"),
                     {.iconSize = QSize(24, 24), .buttonWidth = 52, .exitApart = true})
{
    using K = GridColumn::Kind;
    // The three rate columns show as money. The kind name keeps plain text.
    m_grid = makeGrid(m_query, {{"房屋类型", "", 100},
                                {"电费", "", 55, K::Currency},
                                {"房租", "", 55, K::Currency},
                                {"水费", "", 70, K::Currency}});

    auto *form = new QFormLayout(m_group);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QList<BoxRow> rows = makeBoxes({{"DBEdit1", "房屋类型", true},
                                          {"DBEdit2", "电费", false},
                                          {"DBEdit3", "房租", true},
                                          {"DBEdit4", "水费", false}});
    for (const BoxRow &r : rows)
        form->addRow(r.label, r.edit);
    // Rows keep the order given to makeBoxes, so index 1 is 电费 and index 3 is 水费. Reordering that
    // list means changing these indexes too.
    m_power = rows[1].edit;
    m_water = rows[3].edit;
    // Starts at 1 so that the kind name box takes any text, while every rate box takes an amount
    // only.
    for (int i = 1; i < rows.size(); ++i)
        DigitsOnly::installAmount(rows[i].edit);

    auto *body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(m_group);
    side->addStretch(1);
    body->addLayout(side);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(m_tools);
    layout->addLayout(body, 1);
    resize(600, 360);
    GaiAll(false);
}

void TKindFm::fillDefaults()
{
    // An empty water rate becomes 0 and an empty power rate becomes 1. Boxes that already hold a
    // value are left alone.
    if (m_water->text().isEmpty())
        m_water->setText(QStringLiteral("0"));
    if (m_power->text().isEmpty())
        m_power->setText(QStringLiteral("1"));
}

bool TKindFm::mayDelete()
{
    // The delete goes ahead only when hasRow() reports true. Otherwise the operator is told and
    // nothing is removed.
    if (hasRow())
        return true;
    m_ctx.prompts.message(this, QStringLiteral("不能都删除！"));
    return false;
}
