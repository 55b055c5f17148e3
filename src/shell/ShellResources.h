#pragma once

#include <QtGlobal>

// The shell's images live in a static library, whose resources register only when asked to.
// Registering twice is harmless.
inline void initShellResources()
{
    Q_INIT_RESOURCE(shell);
}
