#pragma once

#include "Connection.h"
#include "Dialect.h"
#include "IniFile.h"
#include "Prompts.h"
#include "SessionValues.h"
#include "WindowRegistry.h"

// What a window needs from the program: the shared connection, the session values, the
// prompts, de.ini and the open task windows. Owned by the login window for the whole run.
struct AppContext
{
    Connection &connection;
    SessionValues &session;
    Prompts &prompts;
    IniFile &ini;
    WindowRegistry &windows;

    const Dialect &dialect() const { return connection.dialect(); }
};
