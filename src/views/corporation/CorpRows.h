#pragma once

#include <functional>
#include <vector>

#include <QListWidget>
#include <QString>
#include <QStringList>

class QFrame;
class QToolButton;

// Small building blocks the corporation tabs share: a plain-text row list and the
// menu buttons of their filter bars.
namespace views {

struct CorpRow
{
    QString title;
    QString detail;
    QString trailing;
    bool trailingNegative = false;
};

// One two-line row per entry; texts are shown as written, never as markup.
class CorpRowList final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpRowList)

public:
    explicit CorpRowList(QWidget *parent = nullptr);
    void setRows(const std::vector<CorpRow> &rows);
};

// A filter menu button: its symbol, its title and one item per option.
[[nodiscard]] QToolButton *filterMenuButton(const QString &symbol, QWidget *parent);
// Fills the menu: `titles` as shown, `values` handed to `choose`; a divider follows
// the first item when `dividerAfterFirst`.
void setFilterMenu(QToolButton *button, const QString &title, const QStringList &titles, const QStringList &values,
                   const std::function<void(const QString &)> &choose, bool dividerAfterFirst = false);
// A short vertical divider between the bar's controls.
[[nodiscard]] QFrame *barDivider(QWidget *parent);
[[nodiscard]] QFrame *lineDivider(QWidget *parent);

} // namespace views
