#pragma once

#include <QString>

class IniFile;

// Values read once at start-up and held for the whole run.
struct SessionValues
{
    QString dbKind;     // "a" file database dialect, "s" server dialect, anything else neither
    QString connStr;    // the server connection string replaces the file one when dbKind is "s"
    QString curUser;    // set at login
    int remindDays = 0; // set from the database when the login window shows
    bool remindYN = false;
    bool shouFeiHouPrt = false;
    QString softName, tel, company, memo, web;
    bool rightAdmin = false, rightExcel = false, rightEdit = false, rightDelRent = false,
         rightInit = false;

    static SessionValues fromIni(const IniFile &ini);
};
