/*
 * Builds and runs a character's Plans tab: a toolbar above an empty-state page and a list page
 * that holds a search row over either a no-results panel or the plan list. `render` reads the
 * character's plans from the store each time, picks the page, filters by the search and computes
 * each row with its training total. It runs through the observer, on show, on a character change
 * and on every search edit. Commands save to the store or open the editor. The rename, delete,
 * import and unmatched-item dialogs each delete any earlier one of their kind before opening, and
 * rename and delete hold their target plan until the dialog finishes.
 */
#include "views/plans/PlansView.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "planning/FittingImport.h"
#include "planning/PlanEditing.h"
#include "planning/PlansStore.h"
#include "platform/Clock.h"
#include "staticdata/SDEService.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/Icons.h"
#include "views/kit/ListParts.h"
#include "views/kit/PlainText.h"
#include "views/kit/ScreenParts.h"
#include "views/plans/FittingImportSheet.h"
#include "views/plans/PlanAlerts.h"
#include "views/plans/PlanRow.h"
#include "views/plans/PlansListData.h"
#include "views/plans/PlansListModel.h"

namespace views::plans {

namespace {

// These values match the order the constructor adds the pages: empty state first, list second.
enum Page { EmptyPage = 0, ListPage = 1 };
// These values match the order buildListPage fills the inner stack: the no-results panel, then the
// list.
enum ListPageIndex { NoResultsPage = 0, RowsPage = 1 };

QPushButton *commandButton(const QString &symbol, const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(icons::icon(symbol), title, parent);
    button->setFlat(true);
    return button;
}

} // namespace

PlansView::PlansView(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("plansView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());
    // A stretch of 1 gives the pages all height the toolbar leaves.
    layout->addWidget(m_pages, 1);
    m_pages->addWidget(buildEmptyState());
    m_pages->addWidget(buildListPage());
    // Created once both pages exist, since `render` reads the search, the stacks and the model.
    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

PlansView::~PlansView() = default;

QWidget *PlansView::buildToolbar()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(8);
    // The leading stretch pushes both buttons to the right edge.
    layout->addStretch(1);
    m_newPlan = commandButton(QStringLiteral("plus"), QStringLiteral("New Plan"), bar);
    m_newPlan->setObjectName(QStringLiteral("newPlan"));
    m_importFitting =
        commandButton(QStringLiteral("wrench.and.screwdriver"), QStringLiteral("Import Ship Fitting…"), bar);
    m_importFitting->setObjectName(QStringLiteral("importShipFitting"));
    m_importFitting->setToolTip(plainToolTip(QStringLiteral(
        "Paste a ship fitting block to generate a plan that covers every skill the ship + modules + charges + "
        "drones need.")));
    layout->addWidget(m_newPlan);
    layout->addWidget(m_importFitting);
    connect(m_newPlan, &QPushButton::clicked, this, &PlansView::createNewPlan);
    connect(m_importFitting, &QPushButton::clicked, this, &PlansView::beginFittingImport);
    return bar;
}

QWidget *PlansView::buildEmptyState()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(new EmptyStatePanel(
        QStringLiteral("list.bullet.rectangle"), QStringLiteral("No Skill Plans"),
        QStringLiteral("Create a plan to lay out a training queue and find the optimal attribute mapping for it."),
        page));
    m_emptyNewPlan = new QPushButton(icons::icon(QStringLiteral("plus")), QStringLiteral("New Plan"), page);
    m_emptyNewPlan->setObjectName(QStringLiteral("emptyNewPlan"));
    layout->addWidget(m_emptyNewPlan, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(m_emptyNewPlan, &QPushButton::clicked, this, &PlansView::createNewPlan);
    return page;
}

QWidget *PlansView::buildListPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_search = new SearchRow(QStringLiteral("Search plans…"), page);
    layout->addWidget(m_search);
    layout->addWidget(divider(Qt::Horizontal, page));

    m_listPages = new QStackedWidget(page);
    m_noResults = new QWidget(m_listPages);
    auto *noResultsLayout = new QVBoxLayout(m_noResults);
    noResultsLayout->setContentsMargins(0, 0, 0, 0);
    m_listPages->addWidget(m_noResults);
    m_list = plainListView(QStringLiteral("plansList"), m_listPages);
    m_model = new PlansListModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(
        new PaintedRowDelegate([this](const QModelIndex &index) { return m_model->paintedRow(index); }, m_list));
    // With a custom policy the list emits customContextMenuRequested, which showContextMenu
    // handles.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_listPages->addWidget(m_list);
    layout->addWidget(m_listPages, 1);

    // Each keystroke re-renders at once, so the filter and the no-results text follow the field.
    connect(m_search, &SearchRow::textChanged, this, [this] { m_observer->renderNow(); });
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        // Guards against a double-click on an index left over from an earlier set of rows.
        if (index.isValid() && index.row() < m_model->plans().size())
            openPlan(m_model->plans()[index.row()]);
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, &PlansView::showContextMenu);
    return page;
}

void PlansView::setCharacter(const records::EVECharacter &character)
{
    // The search is cleared only when a different character arrives; an update to the same
    // character keeps it. The blocker stops the clear from rendering the new search against the
    // old character.
    if (character.id != m_character.id) {
        // The search belongs to the character's tab as it is created.
        const QSignalBlocker blocker(m_search);
        m_search->field()->clear();
    }
    m_character = character;
    m_observer->renderNow();
}

void PlansView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Renders again each time the tab becomes visible, after the base class has handled the event.
    m_observer->renderNow();
}

FittingImportSheet *PlansView::fittingSheet() const
{
    return m_sheet;
}

const QList<records::SkillPlan> &PlansView::shownPlans() const
{
    return m_model->plans();
}

bool PlansView::showsEmptyState() const
{
    return m_pages->currentIndex() == EmptyPage;
}

bool PlansView::showsNoResults() const
{
    return m_pages->currentIndex() == ListPage && m_listPages->currentIndex() == NoResultsPage;
}

void PlansView::render()
{
    const QList<records::SkillPlan> plans = m_state.plansStore().plans(m_character.id);
    if (plans.isEmpty()) {
        m_pages->setCurrentIndex(EmptyPage);
        // The model is emptied too, so shownPlans reports nothing and no stale row can be opened
        // or right-clicked.
        m_model->setRows({}, {});
        return;
    }
    m_pages->setCurrentIndex(ListPage);
    const QString search = m_search->field()->text();
    QList<records::SkillPlan> shown = filteredPlans(plans, search);
    if (shown.isEmpty()) {
        // The standard no-results panel, naming what was searched for.
        QLayout *layout = m_noResults->layout();
        // Removes the previous panel and its layout item, so panels don't pile up as the search
        // changes.
        while (QLayoutItem *item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The search appears in the heading exactly as typed, untrimmed.
        layout->addWidget(new EmptyStatePanel(QStringLiteral("magnifyingglass"),
                                              QStringLiteral("No Results for \u201C%1\u201D").arg(search),
                                              QStringLiteral("Check the spelling or try a new search."), m_noResults));
        m_listPages->setCurrentIndex(NoResultsPage);
        m_model->setRows({}, {});
        return;
    }
    m_listPages->setCurrentIndex(RowsPage);

    // Every row's total follows the character's loaded data and the static data.
    const auto &attributes = m_state.charAttrs.get();
    const auto &skills = m_state.skillsData.get();
    const auto &implants = m_state.charImplants.get();
    // A character with no loaded attributes or skills gets a null pointer below, so
    // planTotalSeconds returns no total for its rows.
    const auto attributesOf = attributes.constFind(m_character.id);
    const auto skillsOf = skills.constFind(m_character.id);
    // `value` gives an empty implant list when none are loaded.
    const std::vector<qint64> implantsOf = implants.value(m_character.id);
    // The tables are built once per render and shared by every row.
    const planning::SkillTables tables = planning::skillTables(m_state.sde().tables());
    // One `now` serves every row, so their relative edit times agree.
    const QDateTime now = m_state.clock().now();
    std::vector<PaintedRow> rows;
    rows.reserve(static_cast<std::size_t>(shown.size()));
    for (const auto &plan : shown) {
        const auto total = planTotalSeconds(plan, attributesOf == attributes.cend() ? nullptr : &*attributesOf,
                                            skillsOf == skills.cend() ? nullptr : &*skillsOf, implantsOf, tables);
        rows.push_back(planRow(plan, total, now));
    }
    // Plans and rows go in the same order, so row i paints plan i.
    m_model->setRows(std::move(shown), std::move(rows));
}

QMenu *PlansView::contextMenu(const records::SkillPlan &plan)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("planContextMenu"));
    connect(menu->addAction(icons::icon(QStringLiteral("pencil")), QStringLiteral("Edit")), &QAction::triggered, this,
            [this, plan] { openPlan(plan); });
    connect(menu->addAction(icons::icon(QStringLiteral("character.cursor.ibeam")), QStringLiteral("Rename…")),
            &QAction::triggered, this, [this, plan] { beginRename(plan); });
    const auto others = otherCharacters(m_state.characters.get(), m_character.id);
    // The copy submenu appears only when another character is signed in.
    if (!others.empty()) {
        QMenu *copy = menu->addMenu(icons::icon(QStringLiteral("person.2")), QStringLiteral("Copy to Character"));
        copy->setObjectName(QStringLiteral("copyToCharacter"));
        for (const auto &target : others) {
            connect(copy->addAction(plainMenuText(target.name)), &QAction::triggered, this,
                    [this, plan, target] { copyPlan(plan, target); });
        }
    }
    menu->addSeparator();
    connect(menu->addAction(icons::icon(QStringLiteral("trash")), QStringLiteral("Delete")), &QAction::triggered, this,
            [this, plan] { beginDelete(plan); });
    return menu;
}

void PlansView::showContextMenu(const QPoint &position)
{
    const QModelIndex index = m_list->indexAt(position);
    // A click on empty space gives an invalid index, so no menu appears.
    if (!index.isValid() || index.row() >= m_model->plans().size())
        return;
    QMenu *menu = contextMenu(m_model->plans()[index.row()]);
    // Each menu deletes itself once closed, so repeated right-clicks don't pile up menus.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The requested position is in viewport coordinates, the same as indexAt uses, and is mapped
    // to the screen for the popup.
    menu->popup(m_list->viewport()->mapToGlobal(position));
}

void PlansView::createNewPlan()
{
    const records::SkillPlan plan = newPlan(m_character.id, m_state.clock().now());
    // Saved before the editor opens, so the editor finds the plan by its ID.
    m_state.plansStore().save(plan);
    m_state.openPlanEditor(plan.id);
}

void PlansView::openPlan(const records::SkillPlan &plan)
{
    m_state.openPlanEditor(plan.id);
}

void PlansView::beginRename(const records::SkillPlan &plan)
{
    m_renameTarget = plan;
    // The QPointer is null once an earlier alert has closed, so this deletes only one that is
    // still open.
    delete m_renameAlert;
    auto *alert = new QDialog(this);
    alert->setObjectName(QStringLiteral("renamePlanAlert"));
    alert->setWindowTitle(QStringLiteral("Rename Plan"));
    // With delete-on-close the guarded pointer turns null once the alert closes.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(alert);
    layout->addWidget(plainLabel(QStringLiteral("Rename Plan"), alert));
    m_renameField = new QLineEdit(plan.name, alert);
    m_renameField->setObjectName(QStringLiteral("renameField"));
    m_renameField->setPlaceholderText(QStringLiteral("Name"));
    // The whole name starts selected, so typing replaces it.
    m_renameField->selectAll();
    layout->addWidget(m_renameField);
    auto *buttons = new QDialogButtonBox(alert);
    QPushButton *save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("renameSave"));
    save->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("renameCancel"));
    layout->addWidget(buttons);
    // A blank name still closes the alert; commitRename simply keeps the old name. The check on
    // `m_renameAlert` skips `accept` when the alert is already gone.
    connect(save, &QPushButton::clicked, this, [this] {
        commitRename();
        if (m_renameAlert)
            m_renameAlert->accept();
    });
    // Cancel and Escape both reach `rejected` and close without saving.
    connect(buttons, &QDialogButtonBox::rejected, alert, &QDialog::reject);
    // Every way of closing the alert ends the rename.
    connect(alert, &QDialog::finished, this, [this] { m_renameTarget.reset(); });
    m_renameAlert = alert;
    alert->open();
}

void PlansView::commitRename()
{
    // Needs the target, a live field and a name that isn't only blanks; the name is stored
    // untrimmed.
    if (m_renameTarget && m_renameField && isUsablePlanName(m_renameField->text())) {
        // By ID on the plan as stored now: an open editor may have saved the plan since
        // the alert opened, and its edits stay.
        m_state.plansStore().rename(m_renameTarget->characterID, m_renameTarget->id, m_renameField->text());
    }
    m_renameTarget.reset();
}

void PlansView::beginDelete(const records::SkillPlan &plan)
{
    // Kept until the box finishes, and confirmDelete reads it from here.
    m_deleteTarget = plan;
    delete m_deleteAlert;
    QMessageBox *alert = plainAlert(QStringLiteral("Delete Plan?"), QStringLiteral("deletePlanAlert"), this);
    alert->setText(QStringLiteral("Delete Plan?"));
    alert->setInformativeText(deletePlanMessage(plan.name));
    QPushButton *remove = alert->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("deleteConfirm"));
    QPushButton *cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("deleteCancel"));
    // Return must not destroy a plan: the safe answer is the default.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    // The box closes itself on any button; Delete deletes, every other way out keeps.
    connect(alert, &QDialog::finished, this, [this, alert, remove] {
        // Only a click on Delete counts; closing the box any other way reports a different button.
        if (alert->clickedButton() == remove)
            confirmDelete();
        m_deleteTarget.reset();
    });
    m_deleteAlert = alert;
    alert->open();
}

void PlansView::confirmDelete()
{
    // Without a target, when no delete alert is pending, nothing is removed.
    if (m_deleteTarget)
        m_state.plansStore().remove(*m_deleteTarget);
    m_deleteTarget.reset();
}

void PlansView::copyPlan(const records::SkillPlan &plan, const records::EVECharacter &target)
{
    // The copy is stored under the target character, so this tab, which lists only `m_character`'s
    // plans, does not show it.
    m_state.plansStore().save(copiedPlan(plan, target.id, m_state.clock().now()));
}

void PlansView::beginFittingImport()
{
    delete m_sheet;
    // The remembered level option is handed to the new sheet.
    auto *sheet = new FittingImportSheet(m_levelOneToFour, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // The sheet reports each change of the option, so the next opening starts where this one left
    // off.
    connect(sheet, &FittingImportSheet::levelOptionChanged, this, [this](bool on) { m_levelOneToFour = on; });
    connect(sheet, &FittingImportSheet::importRequested, this, &PlansView::importFitting);
    m_sheet = sheet;
    sheet->open();
}

void PlansView::importFitting()
{
    // Nothing to import once the sheet has been closed and deleted.
    if (!m_sheet)
        return;
    const QString text = m_sheet->text();
    const planning::FittingImportChoices choices{m_sheet->planName(),
                                                 m_sheet->levelOneToFour()
                                                     ? planning::RequirementLevels::LevelOneToFour
                                                     : planning::RequirementLevels::AsRequired};
    // The text and the choices are read before closing, since the sheet deletes itself once
    // closed.
    m_sheet->close();
    const auto fitting = planning::parseEFTFitting(text);
    if (!fitting) {
        // Text that doesn't parse is reported through the same alert, with one line in place of
        // item names.
        showUnmatched({planning::unparsableFittingLine()});
        return;
    }
    // Stays empty when no skills are loaded for the character, so the import treats every skill as
    // untrained.
    planning::LevelTable trained;
    const auto &skills = m_state.skillsData.get();
    if (const auto found = skills.constFind(m_character.id); found != skills.cend())
        trained = planning::trainedSkills(*found).levels;
    const planning::FittingImport result = planning::importFitting(*fitting, choices, m_character.id, trained,
                                                                   m_state.sde().tables(), m_state.clock().now());
    // The plan is saved and opened even when some items were unmatched; the alert follows.
    m_state.plansStore().save(result.plan);
    m_state.openPlanEditor(result.plan.id);
    if (!result.unmatched.isEmpty())
        showUnmatched(result.unmatched);
}

void PlansView::showUnmatched(const QStringList &names)
{
    // Any earlier unmatched-items alert that is still open is replaced.
    delete m_unmatchedAlert;
    QMessageBox *alert =
        plainAlert(QStringLiteral("Some Items Couldn't Be Matched"), QStringLiteral("unmatchedItemsAlert"), this);
    alert->setText(QStringLiteral("Some Items Couldn't Be Matched"));
    alert->setInformativeText(unmatchedItemsMessage(names));
    // One OK button in the reject role, so OK and Escape both just close the box.
    alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    m_unmatchedAlert = alert;
    alert->open();
}

} // namespace views::plans
