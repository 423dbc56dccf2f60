// Pictures of the Skills and Queue tabs for review, written only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='SkillsShots.*'
#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "views/shell/CharacterDetailView.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace skills_shots_test {

using namespace app;

namespace {

// A generated character: skills over several groups at every level, some partly
// into their next level, and a queue with a finished, a training and later entries.
void generateCharacter(AppState &state, qint64 id, const QDateTime &now)
{
    const char *groups[] = {"Armor", "Drones", "Electronic Systems", "Engineering", "Gunnery", "Navigation",
                            "Spaceship Command", "Science", "Shields"};
    records::EVESkillsData data;
    qint64 total = 0;
    for (int i = 0; i < 45; ++i) {
        // (i × 7) % 6 equals i % 6, so levels cycle 0 to 5 and every level appears among the 45
        // skills.
        const qint64 level = (i * 7) % 6;
        const qint64 rank = 1 + i % 5;
        // Level n holds 250 × rank × 2^((n − 1) × 5 / 2) points in integer maths, plus 137 × rank
        // for every fourth skill, which puts it partway into its next level; for example i = 4 is
        // level 4 at rank 5, giving 250 × 5 × 128 + 685 = 160,685.
        const qint64 sp = (level == 0 ? 0 : 250 * rank * (1LL << static_cast<int>((level - 1) * 5 / 2)))
            + (i % 4 == 0 ? 137 * rank : 0);
        // The name joins the group's first word and the index, as in "Electronic Operation 2";
        // every eleventh skill has an active level two below its trained level, never below 0.
        records::EVESkill skill{3300 + i,
                                QStringLiteral("%1 Operation %2").arg(QString::fromLatin1(groups[i % 9]).split(u' ').front()).arg(i),
                                QString::fromLatin1(groups[i % 9]),
                                sp,
                                level,
                                i % 11 == 0 ? std::max<qint64>(0, level - 2) : level};
        total += sp;
        data.skills.push_back(skill);
    }
    // Skills are sorted by name before they are stored, and the queue below takes its names from
    // this sorted order.
    std::sort(data.skills.begin(), data.skills.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    data.totalSP = total;
    data.unallocatedSP = 250'000;
    state.skillsData.set({{id, data}});

    std::vector<records::EVESkillQueueItem> queue;
    // Entry i runs from hours[i] to hours[i + 1], so the seven bounds give six back-to-back
    // entries: one finished, one in training at now, and four later.
    const qint64 hours[] = {-6, -2, 7, 30, 75, 160, 400};
    for (int i = 0; i + 1 < 7; ++i) {
        records::EVESkillQueueItem item;
        item.id = i;
        item.skillID = 3300 + i * 3;
        item.skillName = data.skills[static_cast<std::size_t>(i * 3)].name;
        item.finishedLevel = 1 + (i + 2) % 5;
        item.startDate = now.addSecs(hours[i] * 3600);
        item.finishDate = now.addSecs(hours[i + 1] * 3600);
        item.levelStartSP = 8000;
        // Entry 1 started training at 12,000 points, above its level's 8,000, so its bar starts
        // part-filled.
        item.trainingStartSP = i == 1 ? 12000 : 8000;
        item.levelEndSP = 45255;
        item.primaryAttr = 165 + i % 3;
        item.secondaryAttr = 166 + i % 3;
        queue.push_back(item);
    }
    state.skillQueue.set({{id, queue}});
    records::EVECharacterAttributes attributes;
    attributes.charisma = 19;
    attributes.intelligence = 27;
    attributes.memory = 21;
    attributes.perception = 20;
    attributes.willpower = 20;
    state.charAttrs.set({{id, attributes}});
}

// Ten event passes give the views time to react to the state and lay out before a picture is
// taken.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(SkillsShots, DISABLED_Save)
{
    const QString folder = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUILLMERE_SHOTS_DIR not set";
    QDir().mkpath(folder);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    QDir(platform::appDataDir()).removeRecursively();

    // The manual clock stays at the same instant the queue was built around, so the training entry
    // shows the same progress in every run.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    AppEnvironment environment;
    environment.clock = std::make_shared<platform::ManualClock>(now);
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("test.quillmere.skillshots");
    AppState state(std::move(environment));
    state.isDemoMode.set(true);
    records::EVECharacter character;
    character.id = 90000001;
    character.name = QStringLiteral("Generated Pilot");
    state.characters.set({character});
    generateCharacter(state, character.id, now);

    views::CharacterDetailView view(state);
    view.resize(900, 760);
    view.setCharacter(character);
    view.show();
    settle();
    // Tab 1 is saved as the skills picture and tab 2 as the queue picture, each after the events
    // settle so the grab shows the finished layout.
    view.tabs()->setCurrentIndex(1);
    settle();
    view.grab().save(folder + QStringLiteral("/skills-tab.png"));
    view.tabs()->setCurrentIndex(2);
    settle();
    view.grab().save(folder + QStringLiteral("/queue-tab.png"));
}

} // namespace skills_shots_test
