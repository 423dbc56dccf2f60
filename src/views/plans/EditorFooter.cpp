/*
 * Builds the plan editor's footer bar. On the left are the total training time and an optional
 * injector line. Below them sit the implant and accelerator toggles, each with a menu, and a
 * bonus-remap threshold box; five attribute pills sit on the right. setInputs writes a full state
 * into the controls while m_updating is true, so those changes are not emitted. Only the user's
 * own changes emit assumptionsEdited, carrying shownAssumptions read from the controls, or
 * thresholdEdited with the days. paintEvent lays the secondary background under the bar.
 */
#include "views/plans/EditorFooter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"
#include "views/mining/BadgeFlowLayout.h"
#include "views/plans/PlanFooterTexts.h"

namespace views::plans {

namespace {

// A plain label with the kit's text style, level and weight applied; the weight is normal unless
// given.
QLabel *styled(const QString &text, style::TextStyle textStyle, style::Level level, QWidget *parent,
               QFont::Weight weight = QFont::Normal)
{
    QLabel *label = plainLabel(text, parent);
    style::apply(label, textStyle, level, weight);
    return label;
}


} // namespace

EditorFooter::EditorFooter(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("editorFooter"));
    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(16, 12, 16, 12);
    bar->setSpacing(24);

    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    auto *totalBlock = new QVBoxLayout;
    totalBlock->setSpacing(8);
    totalBlock->addWidget(styled(QStringLiteral("TOTAL TRAINING TIME"), style::TextStyle::Caption,
                                 style::Level::Secondary, this));
    m_total = styled(QString(), style::TextStyle::Title2, style::Level::Primary, this, QFont::Bold);
    m_total->setObjectName(QStringLiteral("totalTime"));
    totalBlock->addWidget(m_total);

    // The injector line is a widget of its own, so setInputs can hide it whole when there is no
    // budget line.
    m_injectorRow = new QWidget(this);
    auto *injector = new QHBoxLayout(m_injectorRow);
    injector->setContentsMargins(0, 0, 0, 0);
    injector->setSpacing(6);
    auto *syringe = new QLabel(m_injectorRow);
    syringe->setPixmap(icons::tinted(QStringLiteral("syringe"), 12, style::foreground(style::Level::Secondary),
                                     devicePixelRatioF()));
    injector->addWidget(syringe);
    injector->addWidget(styled(QStringLiteral("Injectors needed:"), style::TextStyle::Caption,
                               style::Level::Secondary, m_injectorRow));
    m_injectorCounts = styled(QString(), style::TextStyle::Caption, style::Level::Primary, m_injectorRow,
                              QFont::Medium);
    injector->addWidget(m_injectorCounts);
    m_injectorDot = styled(QStringLiteral("·"), style::TextStyle::Caption2, style::Level::Tertiary, m_injectorRow);
    injector->addWidget(m_injectorDot);
    m_injectorExcess = styled(QString(), style::TextStyle::Caption, style::Level::Tertiary, m_injectorRow);
    injector->addWidget(m_injectorExcess);
    injector->addStretch(1);
    totalBlock->addWidget(m_injectorRow);
    left->addLayout(totalBlock);

    // The groups keep their natural widths and wrap onto a second line when the
    // window is narrow, rather than squeezing their labels.
    auto *controlsRow = new QWidget(this);
    auto *controls = new BadgeFlowLayout(controlsRow, 16, 8);
    // Builds one toggle-and-menu pair as a box in the flow layout. The new widgets are written
    // back through the reference parameters, so the caller's members point at them.
    const auto group = [&](QCheckBox *&toggle, QComboBox *&menu, const QString &title) {
        auto *box = new QWidget(controlsRow);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        toggle = new QCheckBox(title, box);
        toggle->setFont(style::font(style::TextStyle::Caption));
        menu = new QComboBox(box);
        menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        menu->setFont(style::font(style::TextStyle::Caption));
        row->addWidget(toggle);
        row->addWidget(menu);
        controls->addWidget(box);
        // Both signals emit the whole shownAssumptions, so a listener gets all four values
        // whichever control changed.
        connect(toggle, &QCheckBox::toggled, this, [this] {
            if (!m_updating)
                emit assumptionsEdited(shownAssumptions());
        });
        connect(menu, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_updating)
                emit assumptionsEdited(shownAssumptions());
        });
    };
    group(m_implants, m_preset, QStringLiteral("Implants"));
    // Menu items follow the order of allImplantPresets, which setInputs and shownAssumptions rely
    // on when they turn an index into a preset and back.
    for (const auto preset : planning::allImplantPresets)
        m_preset->addItem(planning::label(preset));
    group(m_accelerator, m_grade, QStringLiteral("Accelerator"));
    for (const auto grade : planning::allAcceleratorTypes)
        m_grade->addItem(planning::label(grade));

    m_thresholdGroup = new QWidget(controlsRow);
    auto *threshold = new QHBoxLayout(m_thresholdGroup);
    threshold->setContentsMargins(0, 0, 0, 0);
    threshold->setSpacing(4);
    threshold->addWidget(styled(QStringLiteral("Bonus remap must save ≥"), style::TextStyle::Caption,
                                style::Level::Secondary, m_thresholdGroup));
    m_threshold = new QSpinBox(m_thresholdGroup);
    // 0 to 365 days; setInputs clamps incoming values to the same range, so 400 shows as 365.
    m_threshold->setRange(0, 365);
    m_threshold->setSingleStep(1);
    m_threshold->setMinimumWidth(48);
    m_threshold->setAlignment(Qt::AlignRight);
    m_threshold->setFont(style::font(style::TextStyle::Caption));
    threshold->addWidget(m_threshold);
    threshold->addWidget(styled(QStringLiteral("days"), style::TextStyle::Caption, style::Level::Secondary,
                                m_thresholdGroup));
    m_available = styled(QString(), style::TextStyle::Caption2, style::Level::Tertiary, m_thresholdGroup);
    threshold->addWidget(m_available);
    controls->addWidget(m_thresholdGroup);
    // valueChanged fires on every step the user takes, so each step emits thresholdEdited.
    connect(m_threshold, &QSpinBox::valueChanged, this, [this](int days) {
        if (!m_updating)
            emit thresholdEdited(days);
    });
    left->addWidget(controlsRow);
    bar->addLayout(left, 1);

    auto *mapping = new QVBoxLayout;
    mapping->setSpacing(4);
    mapping->addWidget(styled(QStringLiteral("CURRENT MAPPING"), style::TextStyle::Caption, style::Level::Secondary,
                              this),
                       0, Qt::AlignRight);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(10);
    // Five pills, each a caption label over a bold base value with a smaller bonus on the same
    // baseline. The three label lists are appended together, so their indices match.
    for (int i = 0; i < 5; ++i) {
        auto *pill = new QVBoxLayout;
        pill->setSpacing(1);
        QLabel *label = styled(QString(), style::TextStyle::Caption2, style::Level::Tertiary, this);
        pill->addWidget(label, 0, Qt::AlignHCenter);
        auto *values = new QHBoxLayout;
        values->setSpacing(3);
        QLabel *base = styled(QString(), style::TextStyle::Callout, style::Level::Primary, this, QFont::Bold);
        QLabel *bonus = styled(QString(), style::TextStyle::Caption2, style::Level::Secondary, this);
        values->addWidget(base, 0, Qt::AlignBaseline);
        values->addWidget(bonus, 0, Qt::AlignBaseline);
        pill->addLayout(values);
        pills->addLayout(pill);
        m_pillLabels << label;
        m_pillBases << base;
        m_pillBonuses << bonus;
    }
    mapping->addLayout(pills);
    mapping->addStretch(1);
    bar->addLayout(mapping);
    // From here on, a user change to any control emits an edit.
    m_updating = false;
}

void EditorFooter::setInputs(double totalSeconds, const records::AttributeSet &base,
                             const records::AttributeSet &detectedImplantBonus, qint64 bonusRemapsAvailable,
                             const std::optional<planning::InjectorBudget> &injectorBudget,
                             const planning::EditorAssumptions &assumptions, qint64 bonusRemapThresholdDays)
{
    // Raised before the first control is touched and lowered after the last, so setChecked,
    // setCurrentIndex and setValue below do not come back out as edits.
    m_updating = true;
    m_total->setText(planning::formatShortDuration(totalSeconds));
    const auto line = injectorLine(injectorBudget);
    // With no injector line the whole row hides. With one, the dot and the excess text show only
    // when the excess is not empty.
    m_injectorRow->setVisible(line.has_value());
    if (line) {
        m_injectorCounts->setText(line->counts);
        m_injectorDot->setVisible(!line->excess.isEmpty());
        m_injectorExcess->setVisible(!line->excess.isEmpty());
        m_injectorExcess->setText(line->excess);
    }
    m_implants->setChecked(assumptions.includeImplants);
    // The enum value is used as the menu index, so it must follow the order of the items added in
    // the constructor.
    m_preset->setCurrentIndex(static_cast<int>(assumptions.implantPreset));
    // A menu is disabled while its toggle is off, yet it still shows the stored choice.
    m_preset->setEnabled(assumptions.includeImplants);
    m_accelerator->setChecked(assumptions.includeAccelerator);
    m_grade->setCurrentIndex(static_cast<int>(assumptions.accelerator));
    m_grade->setEnabled(assumptions.includeAccelerator);
    m_threshold->setValue(static_cast<int>(std::clamp<qint64>(bonusRemapThresholdDays, 0, 365)));
    // With no bonus remaps available the spin box is disabled, but its value, tooltip and
    // availability text still update.
    m_threshold->setEnabled(bonusRemapsAvailable != 0);
    m_thresholdGroup->setToolTip(plainToolTip(thresholdToolTip(bonusRemapsAvailable)));
    m_available->setText(availableRemapsText(bonusRemapsAvailable));
    const auto pills = mappingPills(base, detectedImplantBonus);
    // Each pill index writes the label, base and bonus at the same index; the constructor built
    // five of each.
    for (std::size_t i = 0; i < pills.size(); ++i) {
        const int at = static_cast<int>(i);
        m_pillLabels[at]->setText(pills[i].label);
        m_pillBases[at]->setText(pills[i].base);
        m_pillBonuses[at]->setText(pills[i].bonus);
        // An empty bonus hides its label, which pillText checks.
        m_pillBonuses[at]->setVisible(!pills[i].bonus.isEmpty());
    }
    m_updating = false;
}

QString EditorFooter::pillText(int index) const
{
    // isVisibleTo(this) checks visibility relative to the footer, so the text is the same whether
    // or not the footer itself is on screen.
    const QString bonus = m_pillBonuses[index]->isVisibleTo(this) ? m_pillBonuses[index]->text() : QString();
    // Joins the label, a space, the base and the bonus: "A", "20" and "+3" give "A 20+3", and a
    // hidden bonus adds nothing.
    return m_pillLabels[index]->text() + u' ' + m_pillBases[index]->text() + bonus;
}

planning::EditorAssumptions EditorFooter::shownAssumptions() const
{
    planning::EditorAssumptions assumptions;
    assumptions.includeImplants = m_implants->isChecked();
    // max(0, …) turns the -1 of an empty selection into the first preset instead of an index out
    // of range.
    assumptions.implantPreset = planning::allImplantPresets[static_cast<std::size_t>(std::max(0, m_preset->currentIndex()))];
    assumptions.includeAccelerator = m_accelerator->isChecked();
    assumptions.accelerator = planning::allAcceleratorTypes[static_cast<std::size_t>(std::max(0, m_grade->currentIndex()))];
    return assumptions;
}

void EditorFooter::paintEvent(QPaintEvent *event)
{
    // The bar's material: the secondary background, as the other bars have.
    QPainter painter(this);
    // The fill is painted first, then the base paintEvent runs.
    painter.fillRect(rect(), style::secondaryBackground(palette()));
    QWidget::paintEvent(event);
}

} // namespace views::plans
