/*
 * Builds a new skill plan from a parsed EFT fitting. The plan is named from the typed name, the
 * fitting's name or the ship's name, in that order. Each item name is resolved to a type; every
 * skill that type requires is appended with its own prerequisites, and names that do not resolve
 * are collected once each. The SDETables overload only binds the name resolver and the
 * prerequisite table from the tables.
 */
#include "planning/FittingImport.h"

#include <QSet>

#include "staticdata/SDETables.h"

namespace planning {

QString unparsableFittingLine()
{
    return QStringLiteral("(Couldn't parse:  missing [Ship, fitting] header.)");
}

// Whitespace alone counts as no typed name. With no fitting name either, the result is the ship's
// name followed by " Fitting".
QString importPlanName(const QString &typedName, const ParsedEFTFitting &fitting)
{
    const QString typed = trimHorizontal(typedName);
    if (!typed.isEmpty())
        return typed;
    if (fitting.fittingName)
        return *fitting.fittingName;
    return fitting.shipName + QStringLiteral(" Fitting");
}

FittingImport importFitting(const ParsedEFTFitting &fitting, const FittingImportChoices &choices, qint64 characterID,
                            const LevelTable &trainedLevels, const TypeResolver &typeID,
                            const PrerequisiteTable &prerequisites, const QDateTime &now)
{
    FittingImport result;
    records::SkillPlan &plan = result.plan;
    // A fresh id on every call, so importing the same fitting twice yields two separate plans.
    plan.id = QUuid::createUuid();
    plan.name = importPlanName(choices.typedName, fitting);
    plan.characterID = characterID;
    plan.createdAt = now;
    plan.modifiedAt = now;

    // A copy, so the caller's trainedLevels stays untouched; the same copy goes to every
    // appendWithPrerequisites call across all items.
    LevelTable known = trainedLevels;
    QSet<QString> listed;
    for (const QString &name : fitting.itemNames) {
        const std::optional<qint64> type = typeID(name);
        if (!type) {
            // Locale-independent lower case, so "Widget" and "WIDGET" are listed once.
            const QString folded = name.toLower();
            if (!listed.contains(folded)) {
                listed.insert(folded);
                // The first spelling seen is the one listed, and the list follows the fitting's
                // item order.
                result.unmatched.push_back(name);
            }
            continue;
        }
        // Each direct skill requirement of a resolved item goes in together with its own
        // prerequisites, at the level that requiredLevel gives for the chosen levels.
        for (const auto &requirement : prerequisites.value(*type))
            appendWithPrerequisites(requirement.typeID, requiredLevel(requirement.level, choices.levels), plan.entries,
                                    known, prerequisites, choices.levels);
    }
    return result;
}

FittingImport importFitting(const ParsedEFTFitting &fitting, const FittingImportChoices &choices, qint64 characterID,
                            const LevelTable &trainedLevels, const staticdata::SDETables &tables, const QDateTime &now)
{
    return importFitting(
        fitting, choices, characterID, trainedLevels, [&tables](const QString &name) { return tables.typeID(name); },
        tables.skillPrereqs(), now);
}

} // namespace planning
