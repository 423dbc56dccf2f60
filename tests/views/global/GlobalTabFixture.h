#pragma once

#include <functional>

#include <QCoreApplication>
#include <QMenu>

#include "support/WaitUntil.h"
#include "views/global/GlobalAssetsFixture.h"
#include "views/industry/ListScreenFixture.h"

namespace globaltest {

// The list fixture (demo mode, so every load returns at once) with a second character
// and a corporation that the tests include in the global views when they need it.
class GlobalTabFixture : public testsupport::ListScreenFixture
{
protected:
    void SetUp() override
    {
        ListScreenFixture::SetUp();
        second = character(2112000002, "Bob Bravo");
        state->characters.set({pilot, second});
        corp = corporation(98000001, "Demo Industries");
    }

    // The choice is stored in the settings, which outlive this test.
    void TearDown() override
    {
        state->setIncludeCorpsInGlobalStats(false);
        state->setIncludedGlobalCorpIDs({});
    }

    void includeCorporation()
    {
        state->corporations.set({corp});
        state->setIncludeCorpsInGlobalStats(true);
        state->setIncludedGlobalCorpIDs({corp.id});
    }

    // Lets the event loop run until `condition` holds.
    static bool eventually(const std::function<bool()> &condition) { return testsupport::waitUntil(condition); }

    // A menu's entries, "-" for a divider.
    static QStringList menuTexts(QMenu *menu)
    {
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    records::EVECharacter second;
    records::EVECorporation corp;
};

} // namespace globaltest
