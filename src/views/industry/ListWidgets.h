#pragma once

#include <functional>
#include <vector>
#include <memory>

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "records/CharacterRecords.h"
#include "views/kit/Style.h"
#include "views/kit/ScreenParts.h"

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QStackedWidget;
class QVBoxLayout;
class QTimer;
class QToolButton;

namespace app {
class AppState;
}
namespace common {
class Observer;
}

// The parts the character's industry, colony and mining screens share: their
// search-and-filter header and their rows' pieces.
namespace views {

class BusySpinner;
class FilterChip;

// The band above a filtered list: a search line (magnifier, field, a clear button
// while there is text), a divider and the filter line: one chip in the compact form,
// else a menu button, a flexible space and the counts text.
class FilterHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterHeader)

public:
    FilterHeader(const QString &placeholder, const QString &filterSymbol, bool compact, QWidget *parent = nullptr);

    [[nodiscard]] QString search() const;
    void setSearch(const QString &text);
    // The menu the filter opens; the screen fills it on every change.
    [[nodiscard]] QMenu *filterMenu() const { return m_menu; }
    void setFilter(const QString &title, bool active);
    // Shown only in the full form.
    void setCounts(const QString &text);

    [[nodiscard]] QLineEdit *searchField() const { return m_field; }
    [[nodiscard]] QToolButton *clearButton() const { return m_clear; }
    [[nodiscard]] QToolButton *filterButton() const { return m_filterButton; }
    [[nodiscard]] FilterChip *chip() const { return m_chip; }
    [[nodiscard]] QLabel *counts() const { return m_counts; }

Q_SIGNALS:
    void searchChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QLineEdit *m_field;
    QToolButton *m_clear;
    QMenu *m_menu;
    QToolButton *m_filterButton = nullptr;
    FilterChip *m_chip = nullptr;
    QLabel *m_counts = nullptr;
};

// A quiet centred message, as a filtered list shows when nothing passes.
[[nodiscard]] QWidget *messagePage(const QString &text, QWidget *parent = nullptr);

// A plain-text label in a text style, level and weight.
[[nodiscard]] QLabel *styledText(const QString &text, style::TextStyle textStyle, style::Level level, QWidget *parent,
                                 QFont::Weight weight = QFont::Normal);

// A thin rounded bar filled to a fraction (0 to 1) on a faint track: the progress of a
// running job or an extraction, and the gauges of a colony sheet. An invalid colour
// fills with the accent colour.
class FractionBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FractionBar)

public:
    explicit FractionBar(QColor colour = {}, QWidget *parent = nullptr);
    void setFraction(double fraction);
    [[nodiscard]] double fraction() const { return m_fraction; }
    [[nodiscard]] QSize sizeHint() const override { return {120, 4}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    double m_fraction = 0;
};

// Gives the widget's text a colour of its own. A text level set by style::apply would
// put its level colour back at the next palette change, so the level is dropped.
void tint(QWidget *widget, const QColor &colour);

// Fills the secondary background of `widget`, its corners rounded by `radius`.
void paintPanel(QWidget *widget, qreal radius);

// A panel on the secondary background with rounded corners: cards and header bands.
class RoundedPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoundedPanel)

public:
    explicit RoundedPanel(qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
};

// "All …" first, a divider when there are options, then one item per option.
struct FilterOption
{
    QString text;
    std::function<void()> choose;
};
void fillFilterMenu(QMenu *menu, const QString &allText, const std::function<void()> &chooseAll,
                    const std::vector<FilterOption> &options);

// The list of rows (page 1) behind the message shown when nothing passes the filter
// (page 0).
[[nodiscard]] QStackedWidget *rowList(const QString &noMatch, QListView *list, QWidget *parent);

} // namespace views
