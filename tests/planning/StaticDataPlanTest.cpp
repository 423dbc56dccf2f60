#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "planning/FittingParser.h"
#include "planning/PlanPrerequisites.h"
#include "planning/RemapOptimizer.h"
#include "staticdata/SDEImport.h"
#include "staticdata/SDETables.h"
#include "support/StaticDataGenerator.h"

namespace {

// The generated static-data export, imported as the application imports the real
// one: skills with ranks, attribute pairs and requirement chains, ships and items
// that require skills.
class StaticDataPlanTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(testsupport::writeSdeFiles(s_dir->path(), testsupport::GeneratedSize::Tiny));
        const QString database = s_dir->filePath(QStringLiteral("sde.sqlite"));
        staticdata::importSDE(s_dir->path(), database);
        s_tables = new staticdata::SDETables;
        ASSERT_TRUE(s_tables->load(database));
    }
    static void TearDownTestSuite()
    {
        delete s_tables;
        delete s_dir;
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline staticdata::SDETables *s_tables = nullptr;
};


TEST_F(StaticDataPlanTest, AFittingBecomesATrainablePlan)
{
    const staticdata::SDETables &sde = *s_tables;
    ASSERT_FALSE(sde.shipTypeIDs().isEmpty());
    // A ship and a few items that need skills, named as the static data names them.
    const qint64 ship = *std::min_element(sde.shipTypeIDs().begin(), sde.shipTypeIDs().end());
    QStringList modules;
    for (auto it = sde.skillPrereqs().cbegin(); it != sde.skillPrereqs().cend() && modules.size() < 4; ++it) {
        if (!sde.skillAttrs().contains(it.key()) && sde.typeInfo().contains(it.key()) && it.key() != ship)
            modules << sde.typeInfo().value(it.key()).name;
    }
    ASSERT_EQ(modules.size(), 4);
    const QString text = QStringLiteral("[%1, Generated]\n%2, %3\n[Empty Low slot]\n\n%4 x5\n%5\n")
                             .arg(sde.typeInfo().value(ship).name, modules[0], modules[1], modules[2], modules[3]);

    const auto fitting = planning::parseEFTFitting(text);
    ASSERT_TRUE(fitting);
    EXPECT_EQ(fitting->itemNames.size(), 5);

    // Every name resolves; every requirement walks down to skills without any.
    std::vector<records::SkillPlanEntry> entries;
    planning::LevelTable known;
    for (const QString &name : fitting->itemNames) {
        const auto typeID = sde.typeID(name);
        ASSERT_TRUE(typeID) << name.toStdString();
        for (const auto &requirement : sde.skillPrereqs().value(*typeID))
            planning::appendWithPrerequisites(requirement.typeID, requirement.level, entries, known,
                                              sde.skillPrereqs());
    }
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(planning::isPlanOrderValid(entries, {}, sde.skillPrereqs()));
    for (const auto &entry : entries) {
        EXPECT_TRUE(sde.skillAttrs().contains(entry.typeID));
        EXPECT_TRUE(sde.skillRanks().contains(entry.typeID));
    }

    // Evaluated with plain attributes the plan has a finite time; optimised, it
    // is no slower.
    const records::AttributeSet attributes{20, 20, 20, 20, 19};
    const auto rows = planning::evaluatePlanEntries(entries, {}, {}, sde.skillAttrs(), sde.skillRanks(), attributes);
    const double total = planning::totalSeconds(rows);
    EXPECT_TRUE(std::isfinite(total));
    EXPECT_GT(total, 0);
    const auto optimised = planning::MultiSegmentRemapOptimizer::optimize(
        entries, {}, {}, {}, sde.skillAttrs(), sde.skillRanks(), sde.skillPrereqs(), attributes, 2, 0, 0);
    ASSERT_TRUE(optimised);
    EXPECT_LE(optimised->totalSeconds, total * (1 + 1e-12));
    EXPECT_TRUE(planning::isPlanOrderValid(optimised->reorderedEntries, {}, sde.skillPrereqs()))
        << "the training order keeps every requirement ahead";
}

} // namespace
