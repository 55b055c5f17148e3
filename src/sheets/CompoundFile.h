#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// The container an .xls file is stored in (the OLE2 compound file): its directory and its
// streams, from the FAT or the mini stream. Every sector chain is bounds- and loop-checked;
// anything malformed or truncated throws SheetFormatError. Not part of the library's interface.
class CompoundFile
{
public:
    static constexpr qint64 MaxStream = qint64(256) * 1024 * 1024;

    explicit CompoundFile(QByteArrayView data);

    bool contains(QStringView name) const; // a stream of that name, without case
    QByteArray stream(QStringView name) const;

    // A new compound file (4096-byte sectors) holding one stream in its root storage.
    static QByteArray build(const QString &name, const QByteArray &stream);

private:
    struct Entry
    {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        qint64 size = 0;
    };

    QList<quint32> chain(quint32 start, const QList<quint32> &table, qint64 limit) const;
    QByteArray readChain(quint32 start, qint64 size) const;
    const Entry *find(QStringView name) const;

    QByteArrayView m_data;
    qint64 m_sectorSize = 512;
    qint64 m_sectorCount = 0;
    quint32 m_miniCutoff = 4096;
    quint32 m_firstMiniFat = 0;
    QList<quint32> m_fat;
    QList<Entry> m_entries;
};
