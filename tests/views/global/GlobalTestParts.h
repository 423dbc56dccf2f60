#pragma once

#include <QStringList>

#include "records/CharacterRecords.h"
#include "views/kit/PaintedRow.h"

// Small makers the global tab tests share.
namespace globaltest {

inline records::EVECharacter pilot(qint64 id, const char *name)
{
    records::EVECharacter c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    return c;
}

// The texts of a painted line, in order.
inline QStringList texts(const views::RowLine &line)
{
    QStringList out;
    for (const auto &part : line.parts)
        out << part.text;
    return out;
}

} // namespace globaltest
