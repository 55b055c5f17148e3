#pragma once

#include <QString>

// One column of a data grid, as a window lists them in its table of columns.
struct GridColumn
{
    // Plain: the value's text. Masked: one '*' per character (passwords). Date: yyyy-MM-dd.
    // Currency: the amount's exact text, right-aligned. Memo: the first line, elided.
    enum class Kind
    {
        Plain,
        Masked,
        Date,
        Currency,
        Memo
    };
    // What the footer line shows under the column, over the rows listed.
    enum class Footer
    {
        None,
        Count,
        Sum
    };

    QString field;   // result set column; a field the set lacks shows empty
    QString heading; // empty: the field name
    int width = 64;  // pixels
    Kind kind = Kind::Plain;
    bool visible = true;
    Footer footer = Footer::None;
};
