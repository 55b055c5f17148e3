#pragma once

#include "TaskWindow.h"

// The About box: the program's icon, name, version and a line about it, closed by OK.
class TAboutFm : public TaskWindow
{
    Q_OBJECT
public:
    explicit TAboutFm(AppContext &ctx, QWidget *parent = nullptr);

    static QString version() { return QStringLiteral("0.1"); }

    void OKButtonClick();
};
