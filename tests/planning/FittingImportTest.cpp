/*
 * Tests importFitting, which turns a parsed fitting into a skill plan for one character. Each item
 * name is resolved to a type, and its skill requirements, with theirs, are added in an order that
 * can be trained. Levels already trained or planned are skipped. Names that resolve to nothing are
 * listed once. The RequirementLevels choice decides whether level-1 requirements are raised to 4.
 * A small hand-made requirement table drives most cases and a generated static-data database the
 * last; importPlanName and parseEFTFitting are exercised along the way.
 */
#include "planning/FittingImport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "staticdata/SDEImport.h"
#include "staticdata/SDETables.h"
#include "support/StaticDataGenerator.h"

using planning::FittingImportChoices;
using planning::RequirementLevels;

namespace {

// Skills 1 (B), 2 (A), 3 (C); a module 100 needing A at 1, a module 101 needing A at
// 2, a module 102 needing A at 4 and C at 3, a module 103 needing A at 5, a ship
// 200 needing C at 2.
const planning::PrerequisiteTable Prerequisites{
    {2, {{1, 1}}},
    {3, {{1, 2}}},
    {100, {{2, 1}}},
    {101, {{2, 2}}},
    {102, {{2, 4}, {3, 3}}},
    {103, {{2, 5}}},
    {200, {{3, 2}}},
};

// Keys are lower case; resolve trims and lower-cases a name before the lookup, so cases may write
// names in any case.
const QHash<QString, qint64> Names{{QStringLiteral("module a1"), 100}, {QStringLiteral("module a2"), 101},
                                   {QStringLiteral("module a4c3"), 102}, {QStringLiteral("module a5"), 103},
                                   {QStringLiteral("hull"), 200}};

std::optional<qint64> resolve(const QString &name)
{
    const auto found = Names.constFind(name.trimmed().toLower());
    return found == Names.cend() ? std::nullopt : std::optional<qint64>(*found);
}

// Puts the hull first among the items. Every plan here therefore also covers the hull's need of C
// at 2 unless C is already trained.
planning::ParsedEFTFitting fitting(QStringList items, std::optional<QString> name = QStringLiteral("Fit"))
{
    items.prepend(QStringLiteral("Hull"));
    return {QStringLiteral("Hull"), std::move(name), std::move(items)};
}

// "B1 B2 A1": the plan's steps as skill letters and levels.
QString steps(const records::SkillPlan &plan)
{
    QStringList out;
    for (const auto &entry : plan.entries)
        out << QStringLiteral("%1%2").arg(QChar(u"?BAC"[entry.typeID])).arg(entry.level);
    return out.join(u' ');
}

} // namespace

TEST(FittingImport, StepsFollowRequirementsAndTheLevelOption)
{
    const struct {
        const char *why;
        QStringList items;
        RequirementLevels levels;
        planning::LevelTable trained;
        const char *steps;
    } cases[] = {
        {"level-1 requirements train to 4 at every depth", {QStringLiteral("Module A1")},
         RequirementLevels::LevelOneToFour, {{3, 5}}, "B1 B2 B3 B4 A1 A2 A3 A4"},
        {"as required", {QStringLiteral("Module A1")}, RequirementLevels::AsRequired, {{3, 5}}, "B1 A1"},
        {"the ship's own requirements come first", {}, RequirementLevels::AsRequired, {}, "B1 B2 C1 C2"},
        {"a level-3 requirement stays 3", {QStringLiteral("Module A4C3")}, RequirementLevels::LevelOneToFour,
         {{2, 4}, {1, 5}}, "C1 C2 C3"},
        {"a trained level 2 still leads to 3 and 4", {QStringLiteral("Module A1")},
         RequirementLevels::LevelOneToFour, {{2, 2}, {1, 5}, {3, 5}}, "A3 A4"},
        {"nothing when trained past a level-1 requirement", {QStringLiteral("Module A1")},
         RequirementLevels::AsRequired, {{2, 2}, {3, 5}}, ""},
        {"only the missing levels, after the skill's requirements", {QStringLiteral("Module A5")},
         RequirementLevels::AsRequired, {{2, 3}, {3, 5}}, "B1 A4 A5"},
        {"a later need adds only the higher levels",
         {QStringLiteral("Module A2"), QStringLiteral("module a4c3")}, RequirementLevels::AsRequired, {{3, 5}},
         "B1 A1 A2 A3 A4"},
        {"a level planned once is not planned again",
         {QStringLiteral("Module A1"), QStringLiteral("Module A1"), QStringLiteral("Module A2")},
         RequirementLevels::AsRequired, {{3, 5}}, "B1 A1 A2"},
    };
    // A fixed creation time, so createdAt can be compared exactly.
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // In the first case the need of A at 1 is raised to 4, and so is A's own need of B at 1, so B
    // reaches 4 before A starts; with C trained to 5 the hull adds nothing. In the level-3 case A
    // is trained to 4 and a level-3 need is not raised, so only C's three levels remain.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Whatever the case, the plan must carry character 7 and now, have no initial mapping, and
        // not be flagged for prerequisite revalidation.
        const auto result = planning::importFitting(fitting(c.items), {QString(), c.levels}, 7, c.trained, resolve,
                                                    Prerequisites, now);
        EXPECT_EQ(steps(result.plan), QString::fromLatin1(c.steps));
        EXPECT_TRUE(result.unmatched.isEmpty());
        EXPECT_EQ(result.plan.characterID, 7);
        EXPECT_EQ(result.plan.createdAt, now);
        EXPECT_FALSE(result.plan.initialMapping);
        EXPECT_FALSE(result.plan.pendingPrereqRevalidation);
        // The step order must be trainable starting from the case's trained levels.
        EXPECT_TRUE(planning::isPlanOrderValid(result.plan.entries, c.trained, Prerequisites));
    }
}

TEST(FittingImport, UnknownNamesAreListedOnceAsFirstWritten)
{
    // Empty choices give the same steps as the level-one-to-four case above, so that is the
    // default level option.
    const auto result = planning::importFitting(
        fitting({QStringLiteral("Odd Widget"), QStringLiteral("Module A1"), QStringLiteral("ODD WIDGET"),
                 QStringLiteral("Scrap"), QStringLiteral("odd widget")}),
        {}, 7, {{3, 5}}, resolve, Prerequisites, QDateTime::currentDateTimeUtc());
    // Names are compared without regard to case; each unknown name is listed once, in the form in
    // which it first appeared.
    EXPECT_EQ(result.unmatched, (QStringList{QStringLiteral("Odd Widget"), QStringLiteral("Scrap")}));
    EXPECT_EQ(steps(result.plan), QStringLiteral("B1 B2 B3 B4 A1 A2 A3 A4"));

    // Nothing known at all: an empty plan, every name listed, the ship's first.
    const auto none = planning::importFitting(fitting({QStringLiteral("Scrap")}), {}, 7, {},
                                              [](const QString &) { return std::optional<qint64>(); }, Prerequisites,
                                              QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(none.plan.entries.empty());
    EXPECT_EQ(none.unmatched, (QStringList{QStringLiteral("Hull"), QStringLiteral("Scrap")}));
}

TEST(FittingImport, AnOfflineModuleIsPlannedLikeAnyOther)
{
    // The /offline suffix is stripped during parsing, so the module resolves and plans just as in
    // the as-required case.
    const auto parsed = planning::parseEFTFitting(QStringLiteral("[Hull, Fit]\nModule A1 /offline"));
    ASSERT_TRUE(parsed);
    const auto result = planning::importFitting(*parsed, {QString(), RequirementLevels::AsRequired}, 7, {{3, 5}},
                                                resolve, Prerequisites, QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(result.unmatched.isEmpty());
    EXPECT_EQ(steps(result.plan), QStringLiteral("B1 A1"));
}

TEST(FittingImport, PlanName)
{
    const struct {
        const char *why;
        QString typed;
        std::optional<QString> fittingName;
        QString name;
    } cases[] = {
        {"the typed name", QStringLiteral("Mine"), QStringLiteral("Fit"), QStringLiteral("Mine")},
        {"typed blanks and tabs dropped", QStringLiteral(" \tMine  "), QStringLiteral("Fit"), QStringLiteral("Mine")},
        {"blanks only: the fitting's name", QStringLiteral("   "), QStringLiteral("Fit"), QStringLiteral("Fit")},
        {"no fitting name: the ship's", QString(), std::nullopt, QStringLiteral("Hull Fitting")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // An empty item list still holds the hull, whose name is the fallback when there is
        // neither a typed nor a fitting name.
        EXPECT_EQ(planning::importPlanName(c.typed, fitting({}, c.fittingName)), c.name);
    }
}

TEST(FittingImport, CyclicRequirementsEnd)
{
    // Changed or damaged static data where two skills require each other: the walk
    // cuts the cycle instead of recursing without end.
    const planning::PrerequisiteTable cyclic{{1, {{2, 1}}}, {2, {{1, 1}}}, {200, {{1, 2}}}};
    // The hull needs 1 at 2, and 1 needs 2 at 1. 2's need of 1 at 1 is cut, so A1 comes first,
    // then B1 and B2.
    const auto result = planning::importFitting(fitting({}), {QString(), RequirementLevels::AsRequired}, 7, {},
                                                resolve, cyclic, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(steps(result.plan), QStringLiteral("A1 B1 B2"));
}

TEST(FittingImport, ResolvesAFittingAgainstTheStaticData)
{
    // The database is built from generated files in a temporary directory that is removed when dir
    // goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeSdeFiles(dir.path(), testsupport::GeneratedSize::Tiny));
    const QString database = dir.filePath(QStringLiteral("sde.sqlite"));
    staticdata::importSDE(dir.path(), database);
    staticdata::SDETables tables;
    ASSERT_TRUE(tables.load(database));

    QFile file(QStringLiteral(QUILLMERE_TEST_DATA "/planning/generated-fitting.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto parsed = planning::parseEFTFitting(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(parsed);

    const planning::LevelTable trained{{14, 2}};
    // This overload takes the static-data tables in place of a resolver and a requirement table;
    // the typed name is trimmed for the plan.
    const auto result = planning::importFitting(*parsed, {QStringLiteral("  Hauler run "), RequirementLevels::AsRequired},
                                                42, trained, tables, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(result.plan.name, QStringLiteral("Hauler run"));
    EXPECT_EQ(result.unmatched, (QStringList{QStringLiteral("Imaginary Booster")}));
    ASSERT_FALSE(result.plan.entries.empty());
    EXPECT_TRUE(planning::isPlanOrderValid(result.plan.entries, trained, tables.skillPrereqs()));

    // Every requirement of every matched item is met by the end of the plan, and no
    // level is planned twice or below what is trained.
    const planning::LevelTable reached = planning::knownLevels(trained, result.plan.entries);
    for (const QString &name : parsed->itemNames) {
        const auto type = tables.typeID(name);
        if (!type)
            continue;
        for (const auto &requirement : tables.skillPrereqs().value(*type))
            EXPECT_GE(reached.value(requirement.typeID), requirement.level) << name.toStdString();
    }
    // Each pair of skill and level may occur only once, and every step must be a known skill above
    // its trained level.
    QSet<QPair<qint64, qint64>> seen;
    for (const auto &entry : result.plan.entries) {
        EXPECT_TRUE(tables.skillAttrs().contains(entry.typeID));
        EXPECT_GT(entry.level, trained.value(entry.typeID));
        EXPECT_FALSE(seen.contains({entry.typeID, entry.level}));
        seen.insert({entry.typeID, entry.level});
    }

    // The ship needs skill 14 at 4 over the trained 2: its requirements, then 3 and 4.
    const auto ship = tables.typeID(parsed->shipName);
    ASSERT_TRUE(ship);
    // The generated data gives the ship a single requirement, skill 14 at 4, which is what the
    // trained level 2 is set against.
    EXPECT_EQ(tables.skillPrereqs().value(*ship), (QList<staticdata::SkillRequirement>{{14, 4}}));
}
