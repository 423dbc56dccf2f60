#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "planning/FittingParser.h"
#include "planning/PlanEvaluation.h"
#include "planning/PlanPrerequisites.h"
#include "records/PlanRecords.h"

namespace staticdata {
class SDETables;
}

namespace planning {

// A plan made from a pasted ship fitting, and the names the static data did not know
// (each once, whatever its letter case, spelt as first met).
struct FittingImport
{
    records::SkillPlan plan;
    QStringList unmatched;
};

// What the user chose in the import sheet.
struct FittingImportChoices
{
    QString typedName; // may be empty
    RequirementLevels levels = RequirementLevels::LevelOneToFour;
};

// The type ID of an item name, as the static data resolves names.
using TypeResolver = std::function<std::optional<qint64>(const QString &)>;

// The line listed in place of item names when the text holds no fitting.
[[nodiscard]] QString unparsableFittingLine();

// The name typed (blanks and tabs around it dropped) when anything is left, else the
// fitting's name, else the ship's name and " Fitting".
[[nodiscard]] QString importPlanName(const QString &typedName, const ParsedEFTFitting &fitting);

// A new plan for `characterID` that trains every skill the ship and each item need,
// each after its own requirements, leaving out levels in `trainedLevels`. Items are
// taken in the fitting's order, the ship first; an unknown name adds nothing and is
// reported. Dates are `now`.
[[nodiscard]] FittingImport importFitting(const ParsedEFTFitting &fitting, const FittingImportChoices &choices,
                                          qint64 characterID, const LevelTable &trainedLevels,
                                          const TypeResolver &typeID, const PrerequisiteTable &prerequisites,
                                          const QDateTime &now);
[[nodiscard]] FittingImport importFitting(const ParsedEFTFitting &fitting, const FittingImportChoices &choices,
                                          qint64 characterID, const LevelTable &trainedLevels,
                                          const staticdata::SDETables &tables, const QDateTime &now);

} // namespace planning
