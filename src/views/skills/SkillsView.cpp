/*
 * Builds the Skills tab: a toolbar row with the refresh control over a stack of loading, skills
 * and empty pages. The skills page holds a header (search field, skill-point figures, level pills)
 * over a second stack that switches between the skill list and a no-results panel. render reads
 * the character's skills and loading flag from AppState, picks the page, fills the figures and
 * pills, and hands the grouped skills to the list model. The observer calls render, while search
 * edits and pill clicks call renderNow. The search text and level filter belong to the view and
 * are reset when a different character is set.
 */
#include "views/skills/SkillsView.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/NumberText.h"
#include "common/Observation.h"
#include "records/SkillTexts.h"
#include "staticdata/SDEService.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/Icons.h"
#include "views/kit/RefreshControl.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ScreenObserver.h"
#include "views/kit/Style.h"
#include "views/skills/SkillListModel.h"
#include "views/skills/SkillWidgets.h"

namespace views::skills {

namespace {

// These indices must match the order of the addWidget calls on m_stack in the constructor
// (loading, skills, empty), because render sets pages and content() reads them back through these
// values.
enum Page { LoadingPage = 0, SkillsPage = 1, EmptyPage = 2 };
// These must match the order in which m_list and then the no-results panel are added to
// m_listPages.
enum ListPage { RowsPage = 0, NoResultsPage = 1 };

// Index 0 is the "All" pill and indices 1 to 5 are the trained levels, so a pill's index is also
// the level it filters on and its slot in m_pills.
const char *const PillLabels[] = {"All", "I", "II", "III", "IV", "V"};

} // namespace

SkillsView::SkillsView(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_refresh(skillsRefreshControl(state, this))
    , m_stack(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbarRow(m_refresh));
    layout->addWidget(m_stack, 1);

    m_stack->addWidget(loadingPage(QStringLiteral("Loading skills…"), m_stack));

    auto *skillsPage = new QWidget(m_stack);
    auto *pageLayout = new QVBoxLayout(skillsPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(buildHeader());
    pageLayout->addWidget(divider(Qt::Horizontal, skillsPage));
    m_model = new SkillListModel(this);
    m_list = new QListView(skillsPage);
    m_list->setObjectName(QStringLiteral("skillList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SkillRowDelegate(*m_model, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // names are cut to the width
    // Qt then measures each row on its own instead of sizing every row like the first.
    m_list->setUniformItemSizes(false);
    m_listPages = new QStackedWidget(skillsPage);
    m_listPages->addWidget(m_list);
    m_listPages->addWidget(new EmptyStatePanel(QStringLiteral("magnifyingglass"), QStringLiteral("No Results"),
                                               QStringLiteral("No skills match the search and the level filter."),
                                               m_listPages));
    pageLayout->addWidget(m_listPages, 1);
    m_stack->addWidget(skillsPage);

    m_stack->addWidget(new EmptyStatePanel(QStringLiteral("brain"), QStringLiteral("No Skill Data"),
                                           QStringLiteral("Select a character and wait for skills to load."),
                                           m_stack));

    // The observer is created after every widget that render touches exists. The lambdas connected
    // in buildHeader dereference m_observer only when a signal fires, and that happens after
    // construction.
    m_observer = std::make_unique<ScreenObserver>(this, [this] { render(); });
}

// The destructor is defined here, where ScreenObserver is a complete type, so the std::unique_ptr
// member can be destroyed; the header only forward-declares it.
SkillsView::~SkillsView() = default;

QWidget *SkillsView::buildHeader()
{
    // Created without a parent; the layout's addWidget in the constructor reparents it into the
    // skills page.
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("skillsHeader"));
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, style::secondaryBackground(palette));
    header->setPalette(palette);
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *searchRow = new QWidget(header);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(12, 8, 12, 8);
    searchLayout->setSpacing(8);
    m_search = new QLineEdit(searchRow);
    m_search->setObjectName(QStringLiteral("skillSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search skills…"));
    m_search->setFrame(false);
    m_search->setClearButtonEnabled(true); // shown only while there is text
    m_search->addAction(icons::icon(QStringLiteral("magnifyingglass")), QLineEdit::LeadingPosition);
    searchLayout->addWidget(m_search);
    // Any edit, including the clear button, re-renders at once; render reads the filter text
    // straight from m_search.
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_observer->renderNow(); });
    layout->addWidget(searchRow);
    layout->addWidget(divider(Qt::Horizontal, header));

    auto *figures = new QWidget(header);
    auto *figuresLayout = new QHBoxLayout(figures);
    figuresLayout->setContentsMargins(12, 8, 12, 8);
    figuresLayout->setSpacing(20);
    m_total = new LabeledValue(QStringLiteral("Total SP"), figures);
    m_unallocated = new LabeledValue(QStringLiteral("Unallocated"), figures);
    m_count = new LabeledValue(QStringLiteral("Skills"), figures);
    figuresLayout->addWidget(m_total);
    figuresLayout->addWidget(m_unallocated);
    figuresLayout->addWidget(m_count);
    figuresLayout->addStretch(1);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(4);
    for (int level = 0; level <= 5; ++level) {
        auto *pill = new FilterPill(QString::fromLatin1(PillLabels[level]), figures);
        m_pills[static_cast<std::size_t>(level)] = pill;
        pills->addWidget(pill);
        connect(pill, &QAbstractButton::clicked, this, [this, level] {
            // Pill 0 passes an absent level. Example: with no filter, a click on "III" sets the
            // filter to 3, and render then marks only pill 3 as selected.
            m_levelFilter = toggledLevelFilter(m_levelFilter, level == 0 ? std::nullopt : std::optional<qint64>(level));
            m_observer->renderNow();
        });
    }
    figuresLayout->addLayout(pills);
    layout->addWidget(figures);
    return header;
}

void SkillsView::setCharacter(const records::EVECharacter &character)
{
    // Compared before m_character is overwritten, so that a refresh of the same character keeps
    // its search and filter.
    const bool other = character.id != m_character.id;
    m_character = character;
    m_refresh->setCharacter(character);
    if (other) {
        // Search and filter belong to the character's view as it is created.
        const QSignalBlocker blocker(m_search);
        // The blocker keeps textChanged from triggering its own render here; the single renderNow
        // below draws the cleared state.
        m_search->clear();
        m_levelFilter.reset();
    }
    m_observer->renderNow();
    // A hidden view does not load now; its showEvent calls loadIfNeeded when it appears.
    if (other && isVisible())
        loadIfNeeded();
}

SkillsView::Content SkillsView::content() const
{
    switch (m_stack->currentIndex()) {
    case LoadingPage:
        return Content::Loading;
    case SkillsPage:
        // NoResults exists only inside the skills page; any other stack index that is not loading
        // counts as Empty.
        return m_listPages->currentIndex() == NoResultsPage ? Content::NoResults : Content::Skills;
    default:
        return Content::Empty;
    }
}

void SkillsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadIfNeeded();
}

void SkillsView::loadIfNeeded()
{
    // Without looking at the cooldown or the flag: the loader itself returns at once
    // while a load of the character runs. A look, not a subscription: this runs inside
    // the render that shows the screen.
    const common::ObservationScope look;
    // Id 0 means no character is set. Skills already held for the character, even an empty list,
    // mean nothing is loaded.
    if (m_character.id == 0 || m_state.skillsData.contains(m_character.id))
        return;
    startSkillsLoad(m_state, m_character);
}

void SkillsView::render()
{
    const qint64 id = m_character.id;
    const auto *data = m_state.skillsData.find(id);
    const bool loading = m_state.isLoadingSkills.flag(id);
    // Without data the model is emptied, so rows of a previous character never stay behind the
    // loading or empty page.
    if (!data) {
        m_stack->setCurrentIndex(loading ? LoadingPage : EmptyPage);
        m_model->setGroups({}, {}, id);
        return;
    }
    m_stack->setCurrentIndex(SkillsPage);
    m_total->setValue(records::formatSP(data->totalSP));
    // The value is still set while hidden, so it is current as soon as unallocated points appear.
    m_unallocated->setVisible(data->unallocatedSP > 0);
    m_unallocated->setValue(records::formatSP(data->unallocatedSP));
    m_count->setValue(common::formatNumber(static_cast<qint64>(data->skills.size())));
    for (int level = 0; level <= 5; ++level) {
        // Example: with the filter at 2, only pill 2 is selected; with no filter, only "All" is.
        const bool selected = level == 0 ? !m_levelFilter : m_levelFilter == level;
        m_pills[static_cast<std::size_t>(level)]->setSelected(selected);
    }

    QScrollBar *bar = m_list->verticalScrollBar();
    // The scroll position is kept across the model update and set back afterwards, so that a
    // re-render such as a refresh does not move the list; QScrollBar clamps the value if the list
    // got shorter.
    const int position = bar->value();
    const auto groups = groupedSkills(data->skills, m_search->text(), m_levelFilter);
    // No Results is shown only when the character has skills and none of them pass. A character
    // with zero skills gets the rows page with an empty list.
    m_listPages->setCurrentIndex(groups.empty() && !data->skills.empty() ? NoResultsPage : RowsPage);
    // The skill ranks from the static data are what the partial-level dots are computed from.
    m_model->setGroups(groups, m_state.sde().tables().skillRanks(), id);
    bar->setValue(position);
}

} // namespace views::skills
