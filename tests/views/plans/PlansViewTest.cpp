/*
 * Tests the Plans list view against a real AppState and its PlansStore. Each test starts from
 * cleared settings, an empty data folder and a fixed clock, with a view for the first of two
 * characters and a spy on the state's planEditorRequested signal. The tests drive the view through
 * its buttons, search field, context menus and alerts. They check both what the view shows and
 * what the store holds, including the plan's file on disk. The helpers pump events after each
 * change, so the view has caught up before anything is asserted.
 */
#include "views/plans/PlansView.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "planning/PlansStore.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "views/kit/ScreenParts.h"
#include "views/plans/FittingImportSheet.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace plans_view_test {

using namespace app;
using views::plans::FittingImportSheet;
using views::plans::PlansView;


// The fixed time for the manual clock, so results do not depend on when the tests run.
const QDateTime Now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);

records::EVECharacter character(qint64 id, const char *name)
{
    records::EVECharacter c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    return c;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Writes a separator as an em dash, so a whole menu, separators included, compares as one string
// list.
QStringList actionTexts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return out;
}

class PlansViewTest : public ::testing::Test
{
protected:
    // The settings and data folder are cleared before the AppState is built, so it starts with
    // nothing stored. The spy is created before the view, so a request made while the view is
    // built is also caught. The view is shown and settled, so each test begins from its first
    // drawn state.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
        QDir(platform::appDataDir()).removeRecursively();
        AppEnvironment environment;
        environment.clock = std::make_shared<platform::ManualClock>(Now);
        environment.keychain = std::make_unique<platform::MemoryKeychain>();
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.quillmere.plans");
        state = std::make_unique<AppState>(std::move(environment));
        state->characters.set({pilot, alt});
        // Each emission is recorded with its arguments; lastOpened reads the first argument as the
        // plan's id.
        opened = std::make_unique<QSignalSpy>(state.get(), &AppState::planEditorRequested);
        view = std::make_unique<PlansView>(*state);
        view->resize(700, 500);
        view->setCharacter(pilot);
        view->show();
        settle();
    }

    void TearDown() override
    {
        // The view goes first, since it was built on the state that is destroyed next.
        view.reset();
        state.reset();
    }

    // Saves a plan with two entries, skill 3300 at levels 1 and 2, owned by the pilot unless
    // another owner is given. An owner of 0 also means the pilot. Events are pumped so the view
    // has taken in the new plan.
    records::SkillPlan storedPlan(const char *name, qint64 owner = 0)
    {
        records::SkillPlan plan;
        plan.id = QUuid::createUuid();
        plan.name = QString::fromUtf8(name);
        plan.characterID = owner ? owner : pilot.id;
        plan.entries = {{QUuid::createUuid(), 3300, 1}, {QUuid::createUuid(), 3300, 2}};
        state->plansStore().save(plan);
        settle();
        return plan;
    }

    // Gives a null id when no request was emitted, so a comparison with a real plan id fails
    // instead of reading an empty spy.
    [[nodiscard]] QUuid lastOpened() const { return opened->isEmpty() ? QUuid() : opened->last().at(0).toUuid(); }

    // Builds a fresh menu for the plan and triggers every top-level action whose text matches.
    // When a submenu entry is given, it triggers the matching entries inside that action's submenu
    // instead. If nothing matches, nothing happens. Events are pumped before the menu is deleted
    // at the end of this scope.
    void triggerMenu(const records::SkillPlan &plan, const QString &text, const QString &submenuEntry = {})
    {
        std::unique_ptr<QMenu> menu(view->contextMenu(plan));
        for (QAction *action : menu->actions()) {
            if (action->text() != text)
                continue;
            if (submenuEntry.isEmpty()) {
                action->trigger();
            } else {
                for (QAction *entry : action->menu()->actions())
                    if (entry->text() == submenuEntry)
                        entry->trigger();
            }
        }
        settle();
    }

    // The second name holds an '&', which Qt menus read as a shortcut marker unless it is doubled;
    // the menu tests rely on that.
    const records::EVECharacter pilot = character(2112000001, "Aria Solenne");
    const records::EVECharacter alt = character(2112000002, "Bren & Co");
    std::unique_ptr<AppState> state;
    std::unique_ptr<QSignalSpy> opened;
    std::unique_ptr<PlansView> view;
};


TEST_F(PlansViewTest, NewPlanFromTheEmptyState)
{
    EXPECT_TRUE(view->showsEmptyState());
    view->emptyStateNewPlanButton()->click();
    settle();

    const auto plans = state->plansStore().plans(pilot.id);
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans[0].name, QStringLiteral("Untitled Plan"));
    EXPECT_TRUE(plans[0].entries.empty());
    // The spy's last recorded plan id must be the one just created.
    EXPECT_EQ(lastOpened(), plans[0].id) << "the new plan opens in its editor";
    EXPECT_FALSE(view->showsEmptyState());
    ASSERT_EQ(view->shownPlans().size(), 1);
    // Creating the plan also writes it to its file in the store.
    EXPECT_TRUE(QFile::exists(state->plansStore().filePath(plans[0].id)));
}

TEST_F(PlansViewTest, SearchFiltersAndClears)
{
    storedPlan("Frigates");
    storedPlan("Capital prep");
    // A plan owned by the second character is stored, but the view must leave it out.
    storedPlan("Other pilot's", alt.id);
    ASSERT_EQ(view->shownPlans().size(), 2) << "only the character's own plans";

    // Upper-case "PREP" finds "Capital prep", so the search ignores letter case.
    view->searchRow()->field()->setText(QStringLiteral("PREP"));
    settle();
    ASSERT_EQ(view->shownPlans().size(), 1);
    EXPECT_EQ(view->shownPlans()[0].name, QStringLiteral("Capital prep"));

    view->searchRow()->field()->setText(QStringLiteral("zzz"));
    settle();
    // An empty search result is its own state, apart from the empty state shown when the character
    // has no plans at all.
    EXPECT_TRUE(view->showsNoResults());
    view->searchRow()->clearButton()->click();
    settle();
    EXPECT_FALSE(view->showsNoResults());
    EXPECT_EQ(view->shownPlans().size(), 2);
}

TEST_F(PlansViewTest, ContextMenu)
{
    const records::SkillPlan plan = storedPlan("Frigates");
    std::unique_ptr<QMenu> menu(view->contextMenu(plan));
    EXPECT_EQ(actionTexts(menu.get()), (QStringList{QStringLiteral("Edit"), QStringLiteral("Rename…"),
                                                    QStringLiteral("Copy to Character"), QStringLiteral("—"),
                                                    QStringLiteral("Delete")}));
    // A character's name is shown as written, '&' included.
    const QMenu *copy = menu->findChild<QMenu *>(QStringLiteral("copyToCharacter"));
    ASSERT_TRUE(copy);
    // The action's text has the '&' doubled, so the menu shows the name exactly as written.
    EXPECT_EQ(actionTexts(copy), QStringList{QStringLiteral("Bren && Co")});

    triggerMenu(plan, QStringLiteral("Edit"));
    EXPECT_EQ(lastOpened(), plan.id);

    // Alone, the character has no one to copy to.
    state->characters.set({pilot});
    std::unique_ptr<QMenu> alone(view->contextMenu(plan));
    EXPECT_FALSE(actionTexts(alone.get()).contains(QStringLiteral("Copy to Character")));
}

TEST_F(PlansViewTest, CopyToAnotherCharacter)
{
    const records::SkillPlan plan = storedPlan("Frigates");
    // The submenu entry is matched by its doubled-'&' text, the same form checked in the
    // ContextMenu test.
    triggerMenu(plan, QStringLiteral("Copy to Character"), QStringLiteral("Bren && Co"));
    const auto copies = state->plansStore().plans(alt.id);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].name, plan.name);
    EXPECT_EQ(copies[0].entries, plan.entries);
    // Name and entries are carried over, and the copy is marked so its prerequisites are checked
    // again for its new owner.
    EXPECT_TRUE(copies[0].pendingPrereqRevalidation);
    EXPECT_EQ(view->shownPlans().size(), 1) << "the copy is the other character's";
    EXPECT_EQ(opened->size(), 0) << "no window opens after a copy";
}

// Typed names are not trimmed: a name of blanks only is ignored, while blanks around real text are
// stored as typed.
TEST_F(PlansViewTest, Rename)
{
    const struct {
        const char *why;
        QString typed;
        QString stored;
    } cases[] = {
        {"blanks only keep the old name", QStringLiteral("   "), QStringLiteral("Frigates")},
        {"blanks around a name are kept", QStringLiteral(" Fleet doctrine "), QStringLiteral(" Fleet doctrine ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const records::SkillPlan plan = storedPlan("Frigates");
        triggerMenu(plan, QStringLiteral("Rename…"));
        ASSERT_TRUE(view->renameAlert());
        EXPECT_EQ(view->renameField()->text(), plan.name);
        view->renameField()->setText(c.typed);
        view->renameAlert()->findChild<QPushButton *>(QStringLiteral("renameSave"))->click();
        settle();
        EXPECT_FALSE(view->renameAlert()) << "the alert closes";
        EXPECT_EQ(state->plansStore().plan(pilot.id, plan.id)->name, c.stored);
        // Removed, so the next case again starts with a single plan named Frigates.
        state->plansStore().remove(plan);
    }
}

TEST_F(PlansViewTest, RenameKeepsEditsSavedWhileTheAlertWasOpen)
{
    const records::SkillPlan plan = storedPlan("Frigates");
    triggerMenu(plan, QStringLiteral("Rename…"));
    ASSERT_TRUE(view->renameAlert());

    // The editor window saves a step while the alert is up.
    records::SkillPlan edited = plan;
    edited.entries.push_back({QUuid::createUuid(), 3300, 3});
    // A save with the same plan id, made between opening the alert and confirming the rename.
    state->plansStore().save(edited);

    view->renameField()->setText(QStringLiteral("Renamed"));
    view->renameAlert()->findChild<QPushButton *>(QStringLiteral("renameSave"))->click();
    settle();
    const auto stored = state->plansStore().plan(pilot.id, plan.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("Renamed"));
    // The rename must apply to the plan as stored now, not to the copy held when the alert opened,
    // so the third step saved meanwhile survives.
    EXPECT_EQ(stored->entries, edited.entries);
}

TEST_F(PlansViewTest, DeleteAsksFirst)
{
    const records::SkillPlan plan = storedPlan("Frigates");
    triggerMenu(plan, QStringLiteral("Delete"));
    ASSERT_TRUE(view->deleteAlert());
    // The plan's name is set in curly quotes, U+201C and U+201D.
    EXPECT_EQ(view->deleteAlert()->informativeText(), QStringLiteral("\u201CFrigates\u201D will be permanently deleted."));
    view->deleteAlert()->findChild<QPushButton *>(QStringLiteral("deleteCancel"))->click();
    settle();
    EXPECT_TRUE(state->plansStore().plan(pilot.id, plan.id));

    // Return takes the safe answer; so does Escape.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        triggerMenu(plan, QStringLiteral("Delete"));
        ASSERT_TRUE(view->deleteAlert());
        QTest::keyClick(view->deleteAlert(), key);
        settle();
        EXPECT_TRUE(state->plansStore().plan(pilot.id, plan.id)) << key;
    }

    triggerMenu(plan, QStringLiteral("Delete"));
    view->deleteAlert()->findChild<QPushButton *>(QStringLiteral("deleteConfirm"))->click();
    settle();
    EXPECT_FALSE(state->plansStore().plan(pilot.id, plan.id));
    // The plan's file is removed along with the record, and the list falls back to its empty
    // state.
    EXPECT_FALSE(QFile::exists(state->plansStore().filePath(plan.id)));
    EXPECT_TRUE(view->showsEmptyState());
}

TEST_F(PlansViewTest, ImportAFitting)
{
    view->importButton()->click();
    settle();
    FittingImportSheet *sheet = view->fittingSheet();
    ASSERT_TRUE(sheet);
    // With no text there is nothing to import.
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    EXPECT_TRUE(sheet->levelOption()->isChecked()) << "on for a new tab";

    // A lone item line without a bracketed header keeps import disabled and shows the
    // missing-header line.
    sheet->textEditor()->setPlainText(QStringLiteral("Damage Control II"));
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    EXPECT_TRUE(sheet->headerMissingLine()->isVisibleTo(sheet));

    // The header "[Rifter, Brawler]" gives the ship, and its name after the comma becomes the name
    // field's placeholder. The same item in another letter case, and an item with a quantity
    // suffix, are both included.
    sheet->textEditor()->setPlainText(
        QStringLiteral("[Rifter, Brawler]\nDamage Control II\ndamage control ii\nWarp Widget x3\n"));
    EXPECT_TRUE(sheet->importButton()->isEnabled());
    EXPECT_TRUE(sheet->parsedLine()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->shipLabel()->text(), QStringLiteral("Rifter"));
    EXPECT_EQ(sheet->itemCountLabel()->text(), QStringLiteral("4 items"));
    EXPECT_EQ(sheet->nameField()->placeholderText(), QStringLiteral("Brawler"));
    // Switched off here, so the reopened sheet can show that the choice is kept.
    sheet->levelOption()->setChecked(false);
    sheet->importButton()->click();
    settle();

    // No static data is loaded here: every name is unknown, and the empty plan is
    // still stored and opened.
    EXPECT_FALSE(view->fittingSheet());
    const auto plans = state->plansStore().plans(pilot.id);
    ASSERT_EQ(plans.size(), 1);
    // The name field was left empty, so the plan takes the header's name, the placeholder.
    EXPECT_EQ(plans[0].name, QStringLiteral("Brawler"));
    EXPECT_EQ(lastOpened(), plans[0].id);
    ASSERT_TRUE(view->unmatchedAlert());
    // The ship comes first in the list. The two spellings of Damage Control appear once, in the
    // first spelling, and the quantity is dropped from Warp Widget.
    EXPECT_EQ(view->unmatchedAlert()->informativeText(),
              QStringLiteral("The following items aren't in the SDE catalogue and were skipped:\n\n"
                             "Rifter\nDamage Control II\nWarp Widget"));

    // Opening the sheet again starts empty and keeps the option as it was left.
    view->importButton()->click();
    settle();
    ASSERT_TRUE(view->fittingSheet());
    EXPECT_TRUE(view->fittingSheet()->text().isEmpty());
    EXPECT_TRUE(view->fittingSheet()->planName().isEmpty());
    EXPECT_FALSE(view->fittingSheet()->levelOption()->isChecked());
    view->fittingSheet()->cancelButton()->click();
    settle();
    // Cancelling the reopened sheet stores nothing, so the one imported plan remains.
    EXPECT_EQ(state->plansStore().plans(pilot.id).size(), 1);
}

} // namespace plans_view_test
