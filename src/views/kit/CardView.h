#pragma once

#include <optional>

#include <QColor>
#include <QFrame>
#include <QUrl>
#include <QWidget>

#include "views/overview/OverviewStyle.h"

class QGridLayout;
class QLabel;
class QTimer;

namespace views {

// The building blocks of the character overview's cards: a titled rounded panel, a
// label/value grid, a label/value line that wraps its value, a small logo with a
// placeholder, a spinner and the upper-case heading. They hold no data of their own.

// The rounded panel, one step of contrast away from the page.
class CardPanel final : public QFrame
{
    Q_OBJECT

public:
    explicit CardPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Upper-case caption heading with a little letter spacing; the text keeps its case.
[[nodiscard]] QLabel *cardHeading(const QString &title, QWidget *parent = nullptr);

// A heading (only when `title` is set) above a panel that takes all the room it is
// offered, the content placed in it by `alignment` with 12 points around.
class InfoCard final : public QWidget
{
    Q_OBJECT

public:
    InfoCard(const std::optional<QString> &title, Qt::Alignment alignment, QWidget *content,
             QWidget *parent = nullptr);

    [[nodiscard]] QLabel *heading() const { return m_heading; }
    [[nodiscard]] CardPanel *panel() const { return m_panel; }

private:
    QLabel *m_heading = nullptr;
    CardPanel *m_panel;
};

// Adds "label  value" rows to a grid: labels right-aligned in the secondary style,
// values selectable, 16 points between the columns and 6 between rows.
class InfoGrid final : public QWidget
{
    Q_OBJECT

public:
    explicit InfoGrid(QWidget *parent = nullptr);
    void addRow(const QString &label, const QString &value, const Tint &valueTint);

private:
    QGridLayout *m_grid;
};

// Caption label at the top left, value at the right, wrapping with its lines ending
// at the right edge.
class BioRow final : public QWidget
{
    Q_OBJECT

public:
    BioRow(const QString &label, const QString &value, const Tint &valueTint, QWidget *parent = nullptr);
};

// A 36-point logo, rounded, with a theme symbol while it loads or after it failed;
// without an address it takes no space at all.
class LogoImage final : public QWidget
{
    Q_OBJECT

public:
    LogoImage(const std::optional<QUrl> &url, const QString &fallback, QWidget *parent = nullptr);
    void setPicture(const QPixmap &picture);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QUrl> m_url;
    QString m_fallback;
    QPixmap m_picture;
};

// A small indeterminate progress spinner (there is none among the stock widgets).
class BusySpinner final : public QWidget
{
    Q_OBJECT

public:
    explicit BusySpinner(int side = 16, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {m_side, m_side}; }
    // Starts or stops the spinner where it stands: its square stays laid out either
    // way, so a loading flag that comes and goes repaints that square and nothing
    // else (showing and hiding the widget would lay the whole window out anew).
    void setSpinning(bool spinning);
    [[nodiscard]] bool isSpinning() const { return m_spinning; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_side;
    int m_step = 0;
    bool m_spinning = true;
    QTimer *m_timer;
};

// A plain-text label in a text role and colour.
[[nodiscard]] QLabel *styledLabel(const QString &text, overview::TextRole role, const Tint &tint,
                                  QFont::Weight weight = QFont::Normal, QWidget *parent = nullptr);
// A thin horizontal or vertical separator line.
[[nodiscard]] QFrame *divider(Qt::Orientation orientation, QWidget *parent = nullptr);
// Sets the text colour of a label or any drawn text, alpha included.
void setLabelColour(QWidget *label, const QColor &colour);

} // namespace views
