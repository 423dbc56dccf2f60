#include "views/kit/KeyedRowColumn.h"

#include <QVBoxLayout>

namespace views {

KeyedRowColumn::KeyedRowColumn(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(16, 8, 16, 8);
    m_layout->setSpacing(6);
    m_layout->addStretch(1);
}

std::vector<QWidget *> KeyedRowColumn::setRows(const std::vector<Row> &rows, const Make &make, const Fits &fits)
{
    QHash<QString, QWidget *> kept;
    kept.reserve(static_cast<qsizetype>(rows.size()));
    std::vector<QWidget *> order;
    order.reserve(rows.size());
    std::vector<QWidget *> revealed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Keys are meant to be unique; a repeated one still gets a row of its own.
        QString key = rows[i].key;
        while (kept.contains(key))
            key += QChar(0x1);
        QWidget *row = m_rows.take(key);
        bool wasShown = row && !row->isHidden();
        if (row && !fits(row, i)) {
            delete row;
            row = nullptr;
        }
        if (!row) {
            row = make(i);
            row->setParent(this);
            row->setVisible(false);
            wasShown = false;
        }
        kept.insert(key, row);
        order.push_back(row);
        if (rows[i].shown && !wasShown)
            revealed.push_back(row);
    }
    // What is left belongs to items that are gone.
    for (QWidget *gone : std::as_const(m_rows))
        delete gone;
    m_rows = std::move(kept);

    // Reorder only when the order changed: a data change rarely moves rows.
    if (order != m_order) {
        while (m_layout->count() > 1)
            delete m_layout->takeAt(0);
        for (QWidget *row : order)
            m_layout->insertWidget(m_layout->count() - 1, row);
        m_order = std::move(order);
    }
    m_shown.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QWidget *row = m_order[i];
        if (rows[i].shown)
            m_shown.push_back(row);
        if (row->isHidden() == rows[i].shown)
            row->setVisible(rows[i].shown);
    }
    return revealed;
}

} // namespace views
