/*
 * Provides a plain-text corporation row list and the helpers that build filter menu buttons and
 * divider lines. setRows rebuilds every item from CorpRow values, folding title, trailing text and
 * detail into one string. filterMenuButton creates a button that owns an empty menu, and
 * setFilterMenu refills that menu each time choices change.
 */
#include "views/corporation/CorpRows.h"

#include <QFrame>
#include <QMenu>
#include <QToolButton>

#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"

namespace views {

CorpRowList::CorpRowList(QWidget *parent)
    : QListWidget(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setTextElideMode(Qt::ElideRight);
    // Rows with a detail span two lines, so item heights differ.
    setUniformItemSizes(false);
}

void CorpRowList::setRows(const std::vector<CorpRow> &rows)
{
    // Every call rebuilds the whole list from scratch.
    clear();
    for (const CorpRow &row : rows) {
        QString text = row.title;
        // Title "A", trailing "5" and detail "d" give "A    5\nd"; empty parts add nothing.
        if (!row.trailing.isEmpty())
            text += QStringLiteral("    ") + row.trailing;
        if (!row.detail.isEmpty())
            text += QLatin1Char('\n') + row.detail;
        auto *item = new QListWidgetItem(text, this);
        item->setToolTip(plainToolTip(text));
        // The whole item turns red, not just the trailing text.
        if (row.trailingNegative)
            item->setForeground(QColor(Qt::red));
    }
}

QToolButton *filterMenuButton(const QString &symbol, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(icons::icon(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click opens the menu at once instead of triggering a default action.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setMenu(new QMenu(button));
    return button;
}

void setFilterMenu(QToolButton *button, const QString &title, const QStringList &titles, const QStringList &values,
                   const std::function<void(const QString &)> &choose, bool dividerAfterFirst)
{
    button->setText(plainMenuText(title));
    button->setToolTip(plainToolTip(title));
    QMenu *menu = button->menu();
    // Old actions are cleared, so repeated fills do not pile up.
    menu->clear();
    for (qsizetype i = 0; i < titles.size(); ++i) {
        // value(i) yields an empty string when values is shorter than titles.
        const QString value = values.value(i);
        // The button is the context of each action, and each action captures its own copy of
        // choose and value.
        menu->addAction(plainMenuText(titles[i]), button, [choose, value] { choose(value); });
        if (i == 0 && dividerAfterFirst)
            menu->addSeparator();
    }
}

QFrame *barDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // A fixed 16-pixel height keeps the vertical line short inside the bar.
    line->setFixedHeight(16);
    return line;
}

QFrame *lineDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace views
