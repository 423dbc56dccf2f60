#include "views/skills/SkillWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include "app/AppState.h"
#include "views/kit/CardView.h"
#include "views/kit/Icons.h"
#include "views/kit/Style.h"
#include "views/overview/OverviewValues.h"

namespace views::skills {

LabeledValue::LabeledValue(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_value(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_label->setTextFormat(Qt::PlainText);
    m_value->setTextFormat(Qt::PlainText);
    style::apply(m_label, style::TextStyle::Caption2, style::Level::Secondary);
    style::apply(m_value, style::TextStyle::Subheadline);
    layout->addWidget(m_label);
    layout->addWidget(m_value);
}

void LabeledValue::setValue(const QString &value)
{
    m_value->setText(value);
}

QString LabeledValue::value() const
{
    return m_value->text();
}

FilterPill::FilterPill(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFont(style::font(style::TextStyle::Caption, QFont::Bold));
}

void FilterPill::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize FilterPill::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 6};
}

void FilterPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = frame.height() / 2;
    const bool selected = m_selected;
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected ? style::accent(palette()) : palette().color(QPalette::Button));
    painter.drawRoundedRect(frame, radius, radius);
    painter.setPen(selected ? QColor(Qt::white) : palette().color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

SkillsRefreshBar::SkillsRefreshBar(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_button(new QToolButton(this))
    , m_spinner(new BusySpinner(16, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addStretch(1);
    m_button->setIcon(icons::icon(QStringLiteral("arrow.clockwise")));
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setAutoRaise(true);
    layout->addWidget(m_button);
    layout->addWidget(m_spinner);
    connect(m_button, &QToolButton::clicked, this, [this] {
        m_state.recordManualRefresh(m_character);
        startSkillsLoad(m_state, m_character);
    });
}

void SkillsRefreshBar::render()
{
    const bool loading = m_state.isLoadingSkills.get().value(m_character.id, false);
    m_spinner->setVisible(loading);
    m_button->setVisible(!loading);
    const bool can = m_state.canManualRefresh(m_character);
    m_button->setText(refreshLabel(can, m_state.manualRefreshSecondsRemaining(m_character)));
    m_button->setEnabled(can && m_character.id != 0);
}

void startSkillsLoad(app::AppState &state, const records::EVECharacter &character)
{
    if (character.id == 0)
        return;
    QCoro::connect(state.loadSkills(character), &state, [] {});
}

} // namespace views::skills
