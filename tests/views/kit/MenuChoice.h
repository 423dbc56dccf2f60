#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <QToolButton>

#include <gtest/gtest.h>

namespace viewstest {

// Chooses the entry of `button`'s menu titled `text`, as a click on it does.
inline void chooseFromMenu(QToolButton *button, const QString &text)
{
    for (QAction *action : button->menu()->actions())
        if (action->text() == text) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no menu item " << text.toStdString();
}

} // namespace viewstest
