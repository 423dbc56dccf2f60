#pragma once

#include <QListView>
#include <QStringList>

#include "views/kit/PaintedRow.h"

// Reads what a list of painted rows shows, through its delegate.
namespace rowprobe {

// The row the list paints at `row`.
inline views::PaintedRow shownRow(const QListView &list, int row)
{
    const auto *delegate = qobject_cast<const views::PaintedRowDelegate *>(list.itemDelegate());
    return delegate ? delegate->rowAt(list.model()->index(row, 0)) : views::PaintedRow();
}

// Every text of the row: its lines, then its trailing lines, part by part.
inline QStringList texts(const views::PaintedRow &row)
{
    QStringList out;
    for (const auto *lines : {&row.lines, &row.trailing}) {
        for (const views::RowLine &line : *lines) {
            for (const views::TextPart &part : line.parts)
                out << part.text;
        }
    }
    return out;
}

// The time left over the state at the right, or empty when the row shows the state alone.
inline QString timeLeft(const views::PaintedRow &row)
{
    return row.trailing.size() == 2 ? row.trailing.front().parts.front().text : QString();
}

inline QString state(const views::PaintedRow &row)
{
    return row.trailing.empty() ? QString() : row.trailing.back().parts.front().text;
}

// Clicks the middle of the row's right end, as a player would.
inline QPoint rowPoint(const QListView &list, int row)
{
    const QRect rect = list.visualRect(list.model()->index(row, 0));
    return {rect.right() - 2, rect.center().y()};
}

} // namespace rowprobe

namespace rowprobe {

// What a list's model reported: resets, and the rows it said had changed.
struct ModelLog
{
    explicit ModelLog(QAbstractItemModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::modelReset, &context, [this] { ++resets; });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &context,
                         [this](const QModelIndex &first, const QModelIndex &last) {
                             for (int row = first.row(); row <= last.row(); ++row)
                                 changed.append(row);
                         });
    }
    QObject context;
    int resets = 0;
    QList<int> changed;
};

} // namespace rowprobe
