/*
 * Small parts for the character's skill tabs. LabeledValue stacks a caption label over a value
 * label. FilterPill is a capsule button that paints itself and repaints when its selected state
 * changes. Two free functions tie RefreshControl and a detached skills load to AppState's
 * loadSkills.
 */
#include "views/skills/SkillWidgets.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include "app/AppState.h"
#include "views/kit/RefreshControl.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"

namespace views::skills {

LabeledValue::LabeledValue(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_value(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // Plain text, so a label or value is never read as rich text.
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
    // Setting the same state again skips the repaint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize FilterPill::sizeHint() const
{
    const QFontMetrics metrics(font());
    // 8 px of padding on each side of the text and 3 px above and below: text 30 px wide and 14 px
    // high gives 46 × 20.
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 6};
}

void FilterPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget, and a radius of half the
    // height makes both ends full semicircles.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = frame.height() / 2;
    const bool selected = m_selected;
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected ? style::accent(palette()) : palette().color(QPalette::Button));
    painter.drawRoundedRect(frame, radius, radius);
    painter.setPen(selected ? QColor(Qt::white) : palette().color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

RefreshControl *skillsRefreshControl(app::AppState &state, QWidget *parent)
{
    // The first lambda reports whether a character's skills are loading; the second starts the
    // load that the control triggers.
    return new RefreshControl(
        state, QStringLiteral("skills"), [](const app::AppState &s, qint64 id) { return s.isLoadingSkills.flag(id); },
        [](app::AppState &s, records::EVECharacter character) { return s.loadSkills(std::move(character)); }, parent);
}

void startSkillsLoad(app::AppState &state, const records::EVECharacter &character)
{
    // Id 0 means no character is set, so there is nothing to load.
    if (character.id == 0)
        return;
    // AppState is given as the context of the detached task rather than a view.
    runDetached(state.loadSkills(character), &state);
}

} // namespace views::skills
